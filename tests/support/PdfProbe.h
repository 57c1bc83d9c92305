#pragma once
#include <QList>
#include <QRectF>
#include <QString>

// Reads printed PDFs back with poppler's command-line tools, for tests of printed pages.
namespace pdfprobe {

// Qt's PDFs may come back with ligatures ("ﬂ"); tests compare the plain letters.
QString normalizeLigatures(QString text);

// Number of pages (pdfinfo); -1 when the file can't be read.
int pageCount(const QString& pdfPath);

// The title in the document's information (pdfinfo); empty when there is none.
QString title(const QString& pdfPath);

// Text of one page (1-based) or, with page 0, of all pages, each page ended by a form feed
// (pdftotext -raw, ligatures normalised).
QString text(const QString& pdfPath, int page = 0);

struct Word
{
    int page; // 1-based
    QString text;
    QRectF box; // points from the page's top-left corner
};
// Every word with its box (pdftotext -bbox), ligatures normalised.
QList<Word> words(const QString& pdfPath);

} // namespace pdfprobe
