#include "PrintOutput.h"

#include "PointPainting.h"
#include "SafeSave.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

PrintOutput::PrintOutput(QPrinter& printer) : m_printer(printer)
{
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

bool PrintOutput::begin(QPainter& painter)
{
    return beginPointPainting(painter, device());
}

QSize PrintOutput::printablePointSize() const
{
    return ::printablePointSize(device());
}

bool PrintOutput::newPage()
{
    return device().newPage();
}

bool PrintOutput::finish(QPainter& painter, QString* errorText)
{
    const bool ended = painter.end();
    if (!m_pdf)
        return ended;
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
