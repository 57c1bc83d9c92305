/*
 * Makes typed text a single file name: '/' becomes '-' and NULs go.
 */
#include "FileName.h"

QString FileName::fromText(const QString& text)
{
    QString name = text;
    name.replace(QChar(u'/'), QChar(u'-'));
    name.remove(QChar(u'\0'));
    return name;
}
