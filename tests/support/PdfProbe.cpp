/*
 * Runs poppler's pdfinfo and pdftotext as child processes and parses their standard output with
 * regular expressions. Every query goes through run, which gives an empty string on any failure.
 * Callers therefore see -1, an empty title, empty text or no words rather than an error. Text and
 * words pass through normalizeLigatures, so tests compare plain letters.
 */
#include "PdfProbe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace pdfprobe {

namespace {
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start, runs past 60 seconds, crashes or exits non-zero yields an empty
    // string; standard error is never read.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

QString normalizeLigatures(QString text)
{
    // Each listed ligature code point is replaced by its letters, and two of them both become
    // "st". For example, U+FB02 followed by "ow" becomes "flow".
    static const std::pair<char16_t, const char*> ligatures[] = {
        {u'\uFB00', "ff"},  {u'\uFB01', "fi"}, {u'\uFB02', "fl"}, {u'\uFB03', "ffi"},
        {u'\uFB04', "ffl"}, {u'\uFB05', "st"}, {u'\uFB06', "st"}};
    for (const auto& [ligature, letters] : ligatures)
        text.replace(QChar(ligature), QLatin1String(letters));
    return text;
}

int pageCount(const QString& pdfPath)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdfPath});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString title(const QString& pdfPath)
{
    // -enc UTF-8 makes pdfinfo write the title in the encoding that run decodes.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption).match(info);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString text(const QString& pdfPath, int page)
{
    QStringList arguments{QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // A page of 0 or less adds no -f/-l, so pdftotext extracts every page; the final "-" sends the
    // text to standard output.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << pdfPath << QStringLiteral("-");
    return normalizeLigatures(run(QStringLiteral("pdftotext"), arguments));
}

QList<Word> words(const QString& pdfPath)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                           QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
    static const QRegularExpression pageStart(QStringLiteral("<page "));
    static const QRegularExpression wordPattern(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    int page = 0;
    qsizetype position = 0;
    // Splitting at each "<page " tag leaves the document head as the first part. Each later part
    // holds one page's words, numbered from 1 in order.
    const QStringList pages = html.split(pageStart);
    for (const QString& pageHtml : pages) {
        if (position++ == 0)
            continue; // the part before the first page
        ++page;
        auto it = wordPattern.globalMatch(pageHtml);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // The box spans the min and max corners, so xMin 72, yMin 90, xMax 120, yMax 102 give
            // a 48×12 box at (72, 90).
            const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            // The words come HTML-escaped ("&amp;").
            const QString word = QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText();
            out.append({page, normalizeLigatures(word), box});
        }
    }
    return out;
}

} // namespace pdfprobe
