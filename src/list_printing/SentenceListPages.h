#pragma once
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <functional>

class QPainter;
class QTextLayout;

// The pages of a printed sentence list, drawn one at a time on a painter whose units are points.
// Each page: the two-line header, a rule, the next lines of the text that fit whole, the page
// number and a rule above it. A page after the first begins with text, never with the blank lines
// between blocks. Only whole lines are drawn, each on one page, so nothing is lost,
// doubled or left hidden under a clip (a PDF would still hold clipped text).
class SentenceListPages final
{
public:
    // A line of the text that must not end a page, as a heading that belongs to the lines below.
    using KeepWithNext = std::function<bool(const QString& line)>;
    // text is plain text in bodyFont (pixel size = points); page is the printable area in points.
    SentenceListPages(const QString& text, const QFont& bodyFont, const QFont& headerFont, QSize page, int margin,
                      const QStringList& header, const KeepWithNext& keepWithNext = {});
    SentenceListPages(const SentenceListPages&) = delete;
    SentenceListPages& operator=(const SentenceListPages&) = delete;

    bool atEnd() const { return m_nextLine >= m_lines.size(); }
    // Draws the next page with its number and moves past the text drawn.
    void drawNextPage(QPainter& painter, int pageNumber);
    // Moves past the text of the next page without drawing it, so later pages keep their place.
    void skipPage();

private:
    // The last line of the next page.
    qsizetype nextPageEnd() const;
    void moveBehind(qsizetype last);

    struct Line
    {
        QTextLayout* layout;
        int index;
        double top; // in the document
        double bottom;
        bool keepWithNext;
        bool blank;
    };
    QTextDocument m_document;
    QList<Line> m_lines;
    qsizetype m_nextLine = 0;
    QFont m_headerFont;
    QSize m_page;
    int m_margin;
    QStringList m_header;
};
