#include "PreferencesClass.h"

#include "LegacyText.h"
#include "VersionInfo.h"

#include <QTextStream>
#include <algorithm>

namespace {

// A settings file is a few hundred bytes; anything far larger is not ours, so we read no more.
constexpr qint64 kMaxFileChars = 64 * 1024;
// Longer lines cannot hold a sound setting and are skipped whole.
constexpr int kMaxLineChars = 4096;

// Keys and the fixed values compare without letter case, as the old platform's text comparison did.
bool same(const QString& a, const QLatin1String b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line with control characters or undecodable bytes comes from a damaged or foreign file.
bool looksLikeText(const QString& line) {
    for (const QChar c : line) {
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

// A value must stay on its own line, or the next read would see a different file.
QString oneLine(QString value) {
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

} // namespace

QString PreferencesClass::BoolAsString(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool PreferencesClass::Write(QTextStream& out, const VersionInfo& version) const {
    out << "Version=" << version.pMajorVersion << '.' << version.pMinorVersion << '\n';
    out << "Connection=" << oneLine(GetConnectionType()) << '\n';
    out << "LastClass=" << GetLastClass() << '\n';
    out << "TargetProcessname=" << oneLine(GetTargetProcessName()) << '\n';
    out << "TargetProcessCreator=" << oneLine(GetTargetProcessCreator()) << '\n';
    out << "LinkLocked=" << BoolAsString(GetLinkLocked()) << '\n';
    out << "ListFontName=" << oneLine(GetListFontName()) << '\n';
    out << "ListFontSize=" << GetListFontSize() << '\n';
    out << "SentencesDBName=" << oneLine(GetSentencesDBName()) << '\n';
    out << "UseDuForm=" << BoolAsString(GetUseDu()) << '\n';
    out.flush();
    return out.status() == QTextStream::Ok;
}

void PreferencesClass::Read(QTextStream& in) {
    // The file is UTF-8; bytes that happen to look like a UTF-16 mark must not change that.
    in.setAutoDetectUnicode(false);
    QString text = in.read(kMaxFileChars);
    // Where the limit cut the file, its last line is only a piece of a line (it may even end in
    // half a character): it is not read.
    if (!in.atEnd())
        text.truncate(std::max(text.lastIndexOf(u'\n'), text.lastIndexOf(u'\r')) + 1);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    qsizetype start = 0;
    while (start < text.size()) {
        // LF, CRLF and a lone CR all end a line: files edited elsewhere may use any of them.
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        const QString line = text.mid(start, end - start);
        if (end < text.size() && text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;

        // An empty line ends the settings; what follows is never read.
        if (line.isEmpty())
            return;
        if (line.size() > kMaxLineChars || !looksLikeText(line))
            continue;
        applyLine(line);
    }
}

void PreferencesClass::applyLine(const QString& line) {
    // The value is everything after the first "=", so a file name holding "=" survives a round trip.
    // A line without "=" is all key with an empty value, as the settings file has always been read.
    const qsizetype eq = line.indexOf(u'=');
    const QString key = eq < 0 ? line : line.left(eq);
    const QString value = eq < 0 ? QString() : line.mid(eq + 1);

    if (same(key, QLatin1String("Connection")))
        SetConnectionType(same(value, QLatin1String("ConectCustom")) ? QStringLiteral("ConectCustom")
                                                                     : QStringLiteral("ConnectGeneric"));
    else if (same(key, QLatin1String("LastClass")))
        SetLastClass(legacy::Val(value));
    else if (same(key, QLatin1String("TargetProcessname")))
        SetTargetProcessname(value);
    else if (same(key, QLatin1String("TargetProcessCreator")))
        SetTargetProcessCreator(value);
    else if (same(key, QLatin1String("LinkLocked")))
        SetLinkLocked(same(value, QLatin1String("true")));
    else if (same(key, QLatin1String("ListFontName")))
        SetListFontName(value);
    else if (same(key, QLatin1String("ListFontSize")))
        SetListFontSize(legacy::Val(value));
    else if (same(key, QLatin1String("SentencesDBName")))
        SetSentencesDBName(value);
    else if (same(key, QLatin1String("UseDuForm")))
        SetUseDu(same(value, QLatin1String("true")));
    // "Version" and unknown keys change nothing.
}
