#include "SentenceListPages.h"

#include "LegacyText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

SentenceListPages::SentenceListPages(const QString& text, const QFont& bodyFont, const QFont& headerFont, QSize page,
                                     int margin, const QStringList& header, const KeepWithNext& keepWithNext)
    : m_headerFont(headerFont), m_page(page), m_margin(margin), m_header(header)
{
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(bodyFont);
    QTextOption option = m_document.defaultTextOption();
    // A 2,000-character word still breaks at the block's edge instead of running off the paper.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    m_document.setPlainText(text);
    m_document.setTextWidth(std::max(1, page.width() - 2 * margin));

    if (text.isEmpty())
        return;        // nothing to print: no page
    m_document.size(); // lays out the whole text, not just its start
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        QTextLayout* lines = block.layout();
        const double blockTop = lines->position().y();
        const bool keep = keepWithNext && keepWithNext(block.text());
        const bool blank = block.text().trimmed().isEmpty();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            m_lines.append({lines, i, blockTop + line.y(), blockTop + line.y() + line.height(), keep, blank});
        }
    }
}

void SentenceListPages::drawNextPage(QPainter& painter, int pageNumber)
{
    const int m = m_margin;
    const int w = m_page.width();
    const int h = m_page.height();
    const int ruleOffset = int(std::lround(3.0 * m / 2));
    const int numberOffset = int(std::lround(m / 2.0));

    painter.setFont(m_headerFont);
    const double headerLine = QFontMetricsF(m_headerFont).lineSpacing();
    for (int i = 0; i < m_header.size(); ++i)
        painter.drawText(QPointF(m, m + i * headerLine), m_header.at(i));
    painter.drawLine(m, ruleOffset, w - m, ruleOffset);

    if (!atEnd()) {
        const qsizetype last = nextPageEnd();
        const QPointF shift(m, 2 * m - m_lines.at(m_nextLine).top);
        for (qsizetype i = m_nextLine; i <= last; ++i) {
            const Line& line = m_lines.at(i);
            line.layout->lineAt(line.index).draw(&painter, line.layout->position() + shift);
        }
        moveBehind(last);
    }

    painter.setFont(m_headerFont);
    painter.drawText(QPointF(m, h - numberOffset),
                     QStringLiteral("Seite ") + legacy::Format(pageNumber, QStringLiteral("###")));
    painter.drawLine(m, h - ruleOffset, w - m, h - ruleOffset);
}

void SentenceListPages::skipPage()
{
    if (!atEnd())
        moveBehind(nextPageEnd());
}

qsizetype SentenceListPages::nextPageEnd() const
{
    // The whole lines that fit into the block; at least one, so a tiny page still moves on.
    const double blockHeight = m_page.height() - 4 * m_margin;
    const double top = m_lines.at(m_nextLine).top;
    qsizetype last = m_nextLine;
    while (last + 1 < m_lines.size() && m_lines.at(last + 1).bottom - top <= blockHeight)
        ++last;
    // A heading at the foot of the page goes over with the lines it heads, unless the page
    // would hold nothing else.
    if (last + 1 < m_lines.size()) {
        qsizetype end = last;
        while (end > m_nextLine && m_lines.at(end).keepWithNext)
            --end;
        if (!m_lines.at(end).keepWithNext)
            last = end;
    }
    return last;
}

void SentenceListPages::moveBehind(qsizetype last)
{
    m_nextLine = last + 1;
    // The spacing after a block that a page break cut off: the next page starts with text, and
    // only blank lines left make no page at all.
    while (m_nextLine < m_lines.size() && m_lines.at(m_nextLine).blank)
        ++m_nextLine;
}
