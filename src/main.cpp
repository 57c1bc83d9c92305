#include "App.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KV Satzpult"));
    App app;
    return QApplication::exec();
}
