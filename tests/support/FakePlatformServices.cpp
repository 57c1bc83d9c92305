/*
 * A fake PlatformServices that installs itself as the current instance for its lifetime, logs each
 * dialog it is asked for in `shown`, and answers from queues the test fills beforehand. Each call
 * dequeues its next answer and falls back to a default when the queue is empty: 1 for messages, an
 * empty path for file choosers, true for page setup and cancel for print. The whileDialog and
 * whilePrintDialog hooks run while a dialog counts as open, so a test can act at that moment.
 */
#include "FakePlatformServices.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QUrl>

FakePlatformServices::FakePlatformServices()
{
    PlatformServices::setCurrent(this);
}

// Sets the current service to null rather than back to any earlier one, so two fakes should not
// overlap.
FakePlatformServices::~FakePlatformServices()
{
    PlatformServices::setCurrent(nullptr);
}

int FakePlatformServices::messageDialog(const QString& message, const QString& explanation,
                                        const QString& actionCaption, const QString& alternateCaption,
                                        const QString& cancelCaption, QWidget* parent, int dismissAnswer)
{
    // Stores the parent's top-level window, so tests compare windows rather than the exact widget
    // passed.
    shown.append({QStringLiteral("message"),
                  message,
                  explanation,
                  {actionCaption, alternateCaption, cancelCaption},
                  parent ? parent->window() : nullptr});
    if (whileDialog)
        whileDialog();
    const int answer = messageAnswers.isEmpty() ? 1 : messageAnswers.dequeue();
    // A queued `dismissed` acts like closing the dialog. With no cancel button the caller's
    // dismissAnswer comes back, otherwise -1. For example, an empty cancelCaption with
    // dismissAnswer 0 returns 0.
    if (answer == dismissed)
        return cancelCaption.isEmpty() ? dismissAnswer : -1;
    return answer;
}

void FakePlatformServices::okDialog(const QString& header, const QString& text, const QString& caption, bool sheet,
                                    QWidget* parent)
{
    shown.append(
        {sheet ? QStringLiteral("oksheet") : QStringLiteral("ok"), header, text, {caption}, dialogOwner(parent)});
    if (whileDialog)
        whileDialog();
}

void FakePlatformServices::messageBox(const QString& text)
{
    shown.append({QStringLiteral("box"), QString(), text, {}});
}

QString FakePlatformServices::chooseOpenFile(const QString& title, const QString& prompt, const QStringList& filters)
{
    shown.append({QStringLiteral("open"), title, prompt, filters});
    return openFileAnswers.isEmpty() ? QString() : openFileAnswers.dequeue();
}

QString FakePlatformServices::chooseOpenFileIn(const QString& title, const QString& prompt,
                                               const QStringList& filters, const QString& folder,
                                               const QStringList& sideBar)
{
    // Folder and sidebar go into parallel lists, one entry per call; the record and answer then
    // come from chooseOpenFile.
    openFolders.append(folder);
    openSideBars.append(sideBar);
    return chooseOpenFile(title, prompt, filters);
}

QString FakePlatformServices::chooseSaveFile(const QString& title, const QString& suggestedName,
                                             const QStringList& filters)
{
    shown.append({QStringLiteral("save"), title, suggestedName, filters});
    return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.dequeue();
}

QString FakePlatformServices::chooseSaveFileIn(const QString& title, const QString& suggestedName,
                                               const QStringList& filters, const QString& folder,
                                               const QString& defaultSuffix)
{
    // Like chooseOpenFileIn: folder and suffix are logged in parallel lists, then chooseSaveFile
    // records and answers.
    saveFolders.append(folder);
    saveSuffixes.append(defaultSuffix);
    return chooseSaveFile(title, suggestedName, filters);
}

bool FakePlatformServices::isWritable(const QString& path)
{
    // readOnlyPaths may hold the path as given or its absolute form. Either match forces false;
    // otherwise the real file system decides.
    if (readOnlyPaths.contains(path) || readOnlyPaths.contains(QFileInfo(path).absoluteFilePath()))
        return false;
    return QFileInfo(path).isWritable();
}

bool FakePlatformServices::openUrl(const QUrl& url)
{
    openedUrls.append(url.toString());
    return true;
}

void FakePlatformServices::showWaitMessage(const QString& text, QWidget*)
{
    shown.append({QStringLiteral("wait"), QString(), text, {}});
    // Nothing here resets waitShowing, so it stays true after the first wait message.
    waitShowing = true;
}

QStringList FakePlatformServices::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out.append(s.text);
    return out;
}

namespace {
QString orientationText(const QPrinter& printer)
{
    return printer.pageLayout().orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                         : QStringLiteral("portrait");
}
} // namespace

bool FakePlatformServices::pageSetupDialog(QPrinter& printer, QWidget*)
{
    // The document name fills the header slot and the orientation fills the text slot, so tests
    // can check both.
    shown.append({QStringLiteral("pagesetup"), printer.docName(), orientationText(printer), {}});
    return pageSetupAnswers.isEmpty() ? true : pageSetupAnswers.dequeue();
}

PlatformServices::PrintChoice FakePlatformServices::printDialog(QPrinter& printer, QWidget*, int pageCount)
{
    shown.append({QStringLiteral("print"), printer.docName(), orientationText(printer), {}});
    printPageCounts.append(pageCount);
    if (whilePrintDialog)
        whilePrintDialog();
    const PrintAnswer answer = printAnswers.isEmpty() ? PrintAnswer::cancelled() : printAnswers.dequeue();
    if (answer.choice == PrintChoice::Print) {
        // On Print the printer writes a PDF to answer.pdfPath with the fake's resolution and equal
        // point margins on A4. It keeps the orientation the caller set.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer.pdfPath);
        printer.setResolution(printResolution);
        const QMarginsF margins(printMarginPoints, printMarginPoints, printMarginPoints, printMarginPoints);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), printer.pageLayout().orientation(), margins,
                                          QPageLayout::Point));
        // A fromPage of 0 leaves the whole document; a positive one selects pages fromPage to
        // toPage.
        if (answer.fromPage > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(answer.fromPage, answer.toPage);
        }
    }
    return answer.choice;
}
