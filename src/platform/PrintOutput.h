#pragma once
#include <QBuffer>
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

    // Starts painting, one unit a point (beginPointPainting). False when the printer can't start.
    bool begin(QPainter& painter);
    QSize printablePointSize() const;
    bool newPage();
    // Ends painting and, for a PDF, writes the file. False when the pages did not arrive whole, with
    // the reason in errorText where one is known.
    bool finish(QPainter& painter, QString* errorText = nullptr);
    // Where the pages go, for a message: the PDF file or the printer's name.
    QString target() const;

private:
    QPagedPaintDevice& device() const;

    QPrinter& m_printer;
    QString m_pdfPath;
    QBuffer m_pdfBytes;
    std::unique_ptr<QPdfWriter> m_pdf;
};
