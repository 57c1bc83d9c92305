// The preferences reader: any file parses, and what it reads survives a write and a second read.
#include "FuzzSupport.h"
#include "PreferencesClass.h"
#include "PreferencesFields.h"
#include "VersionInfo.h"

#include <QIODevice>
#include <QStringList>
#include <QTextStream>

namespace {

PreferencesClass parse(const QByteArray& bytes)
{
    // QTextStream needs a non-const array, so the read works on a copy and opens it read-only.
    QByteArray copy = bytes;
    QTextStream in(&copy, QIODevice::ReadOnly);
    PreferencesClass prefs;
    prefs.Read(in);
    return prefs;
}

QByteArray write(const PreferencesClass& prefs)
{
    // The version is fixed, so two writes of equal preferences can be compared byte for byte.
    static const VersionInfo version(QStringLiteral("10.0.3"), QStringLiteral("10"), QStringLiteral("0"),
                                     QStringLiteral("3"), QStringLiteral("10.0.3"));
    QByteArray out;
    QTextStream stream(&out);
    fuzz::expect("Write succeeds", prefs.Write(stream, version));
    return out;
}

QString fields(const PreferencesClass& p)
{
    // Fields are joined with '", "' so that a mismatch prints as a readable list.
    return preferencesFields(p).join(QStringLiteral("\", \""));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const PreferencesClass first = parse(bytes);
    const QByteArray written = write(first);
    // The writer always gives ten lines, whatever was read.
    fuzz::expect("ten lines written", written.count('\n') == 10);
    const PreferencesClass second = parse(written);
    fuzz::expectEqual("parse -> write -> parse", fields(second), fields(first));
    // Writing what was read back must reproduce the first file exactly.
    fuzz::expectEqual("a second write is the same file", QString::fromUtf8(write(second)), QString::fromUtf8(written));
    return 0;
}
