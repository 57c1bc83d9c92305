/*
 * Paints one print job's pages in points, either straight onto the accepted printer or, when the
 * printer writes a PDF file, onto a QPdfWriter over an in-memory buffer that finish hands to
 * SafeSave::write. The constructor keeps the dialog's page range and copies the printer's page
 * setup to the writer, and device picks the writer whenever there is one. Callers test each page
 * with wantsPage, call nextSheet before painting it, and end with finish.
 */
#include "PrintOutput.h"

#include "PointPainting.h"
#include "SafeSave.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

PrintOutput::PrintOutput(QPrinter& printer) : m_printer(printer)
{
    // Any other print range leaves m_wanted empty, which wantsPage reads as all pages.
    if (printer.printRange() == QPrinter::PageRange)
        m_wanted = printer.pageRanges();
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_pdfPath = printer.outputFileName();
    // The writer paints into the buffer as it is, never opening it itself.
    m_pdfBytes.open(QIODevice::WriteOnly);
    m_pdf = std::make_unique<QPdfWriter>(&m_pdfBytes);
    // The same page as the printer would have made, with the job's name as the PDF's title.
    m_pdf->setPdfVersion(printer.pdfVersion());
    m_pdf->setResolution(printer.resolution());
    m_pdf->setPageLayout(printer.pageLayout());
    m_pdf->setTitle(printer.docName());
    if (!printer.creator().isEmpty())
        m_pdf->setCreator(printer.creator());
}

PrintOutput::~PrintOutput() = default;

QPagedPaintDevice& PrintOutput::device() const
{
    if (m_pdf)
        return *m_pdf;
    return m_printer;
}

QSize PrintOutput::printablePointSize() const
{
    return ::printablePointSize(device());
}

bool PrintOutput::wantsPage(int pageNumber) const
{
    return m_wanted.isEmpty() || m_wanted.contains(pageNumber);
}

bool PrintOutput::wantsNoPageAfter(int pageNumber) const
{
    // With the range 3 to 5, page 5 or any later page returns true; an empty range never stops the
    // job early.
    return !m_wanted.isEmpty() && pageNumber >= m_wanted.lastPage();
}

bool PrintOutput::nextSheet(QPainter& painter)
{
    // Only the first sheet begins the painter and sets the point scale; each later one adds a page
    // under that same scale.
    const bool started = m_sheets == 0 ? beginPointPainting(painter, device()) : device().newPage();
    if (started)
        ++m_sheets;
    return started;
}

QString PrintOutput::nothingInRangeText(const QString& subject, int pageCount) const
{
    const QString has =
        pageCount == 1 ? QStringLiteral("nur eine Seite") : QStringLiteral("nur %1 Seiten").arg(pageCount);
    // The dialog offers one range, "von ... bis".
    const QString asked = m_wanted.firstPage() == m_wanted.lastPage()
                              ? QStringLiteral("Seite %1").arg(m_wanted.firstPage())
                              : QStringLiteral("Seiten %1 bis %2").arg(m_wanted.firstPage()).arg(m_wanted.lastPage());
    return QStringLiteral("%1 hat %2, der gewählte Bereich „%3“ liegt dahinter. Es wurde nichts gedruckt.")
        .arg(subject, has, asked);
}

bool PrintOutput::finish(QPainter& painter, QString* errorText)
{
    const bool ended = painter.end();
    if (!m_pdf)
        return ended;
    // No cause is known for a failed end or an empty buffer, so errorText is cleared rather than
    // left stale.
    if (!ended || m_pdfBytes.data().isEmpty()) {
        if (errorText)
            errorText->clear();
        return false;
    }
    return SafeSave::write(m_pdfPath, m_pdfBytes.data(), errorText);
}

QString PrintOutput::target() const
{
    return m_pdf ? m_pdfPath : m_printer.printerName();
}
