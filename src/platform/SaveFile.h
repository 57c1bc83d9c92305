#pragma once
#include <QByteArray>
#include <QString>

// Replaces the file at path with data in one step: the old file stays whole unless the new one was
// written completely. False, with the reason in errorText, when it could not be written.
bool saveFileAtomically(const QString& path, const QByteArray& data, QString* errorText = nullptr);
