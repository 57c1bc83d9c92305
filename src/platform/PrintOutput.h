#pragma once
#include <QBuffer>
#include <QPageRanges>
#include <QSize>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

// The pages of one print job on the printer the print dialog accepted, painted in points.
// Qt's own PDF output empties a file of that name first and ends "successfully" although its writes
// failed (a full disk). So a PDF is painted into memory and written through SafeSave once it is
// whole: a failed write leaves an existing file as it was, and the job learns why.
class PrintOutput final
{
    Q_DISABLE_COPY_MOVE(PrintOutput)
public:
    explicit PrintOutput(QPrinter& printer);
    ~PrintOutput();

    QSize printablePointSize() const;

    // The print dialog's page range: every page when it named none. Page numbers are the job's own.
    bool wantsPage(int pageNumber) const;
    // True when no page after pageNumber is asked for, so the job can stop there.
    bool wantsNoPageAfter(int pageNumber) const;
    // Starts the sheet for a page asked for: the first starts painting, one unit a point
    // (beginPointPainting), each further one a new page. False when the printer can't start or go on.
    bool nextSheet(QPainter& painter);
    int sheets() const { return m_sheets; }
    // Why nothing came out although the job has pages: the range lies behind its last page.
    // subject names the job with its article ("Die Satzliste").
    QString nothingInRangeText(const QString& subject, int pageCount) const;
    // Ends painting and, for a PDF, writes the file. False when the pages did not arrive whole, with
    // the reason in errorText where one is known.
    bool finish(QPainter& painter, QString* errorText = nullptr);
    // Where the pages go, for a message: the PDF file or the printer's name.
    QString target() const;

private:
    QPagedPaintDevice& device() const;

    QPrinter& m_printer;
    QPageRanges m_wanted; // empty: all pages
    int m_sheets = 0;
    QString m_pdfPath;
    QBuffer m_pdfBytes;
    std::unique_ptr<QPdfWriter> m_pdf;
};
