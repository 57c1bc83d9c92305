#include "PlatformServices.h"

#include "FileName.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Some callers end a caption with a carriage return; the caption is kept, the CR is not drawn.
QString displayCaption(QString caption) {
    while (caption.endsWith(u'\r') || caption.endsWith(u'\n'))
        caption.chop(1);
    return caption;
}

// The print-to-file name for a job, in the folder Qt's print dialog offers: the working folder when it
// lies in the home folder, else the home folder.
QString printFileFor(const QString& docName) {
    const QString home = QDir::homePath();
    const QString current = QDir::currentPath();
    const bool inHome = current == home || current.startsWith(home.endsWith(u'/') ? home : home + u'/');
    return QDir(inHome ? current : home).filePath(FileName::fromText(docName) + QStringLiteral(".pdf"));
}

// Qt's print dialog on X11 with the page range the jobs print themselves.
class PageRangePrintDialog final : public QPrintDialog
{
public:
    PageRangePrintDialog(QPrinter& printer, QWidget* parent, int pageCount) : QPrintDialog(&printer, parent)
    {
        if (pageCount > 0)
            setMinMax(1, pageCount);
        // A list of pages ("1-3,7") would go to CUPS as well as to the job, and CUPS would pick again
        // from the pages the job already picked: only "von ... bis" is offered.
        for (const char* name : {"pagesRadioButton", "pagesLineEdit"})
            if (auto* field = findChild<QWidget*>(QLatin1String(name)))
                field->hide();
    }

    void accept() override
    {
        // Qt reads "von 5 bis 3" as page 5 alone; the teacher means pages 3 to 5.
        auto* from = findChild<QSpinBox*>(QStringLiteral("from"));
        auto* to = findChild<QSpinBox*>(QStringLiteral("to"));
        if (from && to && from->value() > to->value()) {
            const int last = from->value();
            from->setValue(to->value());
            to->setValue(last);
        }
        QPrintDialog::accept();
    }
};

// The file-open chooser with the caller's prompt above it (QFileDialog has no place for one).
QString runOpenChooser(const QString& title, const QString& prompt, const QStringList& filters,
                       const QString& folder, const QStringList& sideBar) {
    QDialog frame(QApplication::activeWindow());
    frame.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&frame);
    if (!prompt.isEmpty()) {
        auto* label = new QLabel(prompt, &frame);
        label->setObjectName(QStringLiteral("ChooserPrompt"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* dialog = new QFileDialog(&frame, title);
    dialog->setWindowFlags(Qt::Widget);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(filters);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Öffnen"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog->setDirectory(folder);
    QList<QUrl> places = dialog->sidebarUrls();
    for (const QString& place : sideBar) {
        const QUrl url = QUrl::fromLocalFile(place);
        if (QFileInfo(place).isDir() && !places.contains(url))
            places.append(url);
    }
    dialog->setSidebarUrls(places);
    layout->addWidget(dialog);
    QObject::connect(dialog, &QDialog::finished, &frame, &QDialog::done);
    if (frame.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

// The window a dialog or window belongs to, if any.
const QWidget* ownerOf(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

bool dependsOn(const QWidget* window, const QWidget* owner) {
    for (; window; window = ownerOf(window))
        if (window == owner)
            return true;
    return false;
}

// Whether modal keeps window from input: a window-modal box the windows it belongs to and what
// depends on them, an application-modal box every window but its own.
bool blockedBy(const QWidget* modal, const QWidget* window) {
    if (!window || dependsOn(window, modal))
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget* owner = ownerOf(modal); owner; owner = ownerOf(owner))
        if (dependsOn(window, owner))
            return true;
    return false;
}

// While a box is up, a click on the window it blocks makes a window manager that focuses what is
// clicked (openbox) give that window the keyboard, where Qt lets no key in: Return and Esc would do
// nothing until the box was clicked. The box takes the keyboard back at once.
class ModalKeyboardKeeper final {
  public:
    ModalKeyboardKeeper() {
        m_watch = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* focus) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!focus || !modal || !modal->isVisible())
                return;
            const QList<QWidget*> windows = QApplication::topLevelWidgets();
            const auto it = std::find_if(windows.cbegin(), windows.cend(),
                                         [focus](const QWidget* w) { return w->windowHandle() == focus; });
            if (it != windows.cend() && blockedBy(modal, *it))
                modal->activateWindow();
        });
    }
    ~ModalKeyboardKeeper() { QObject::disconnect(m_watch); }
    Q_DISABLE_COPY_MOVE(ModalKeyboardKeeper)

  private:
    QMetaObject::Connection m_watch;
};

// A box sized for its text and centred on the window it belongs to, the first time as every time.
// QMessageBox fixes its size only as it is shown, after QDialog has placed it by its old size (and the
// first box of the program knows no frame yet): it would stand off-centre, its explanation wrapped at
// the width of its heading.
class CentredMessageBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        fitExplanation();
        QMessageBox::showEvent(event);
        centreOnOwner();
    }

private:
    // The explanation reads in lines as long as QMessageBox lets its heading run.
    void fitExplanation()
    {
        auto* explanation = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        if (!explanation || explanation->text().isEmpty())
            return;
        const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
        const int limit = where ? std::min(where->availableGeometry().width() / 2, 500) : 500;
        int longest = 0;
        for (const QString& line : explanation->text().split(u'\n'))
            longest = std::max(longest, explanation->fontMetrics().horizontalAdvance(line) + 1);
        explanation->setMinimumWidth(std::min(longest, limit));
    }

    // Still unmapped here, its frame unknown: it is taken to be as its owner's, which the same window
    // manager drew, and the box's inside is placed so that the whole stands centred on the owner.
    void centreOnOwner()
    {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (!owner || !owner->isVisible())
            return;
        const QRect ownerFrame = owner->frameGeometry();
        const QRect ownerInside = owner->geometry();
        const QPoint topLeftEdge = ownerInside.topLeft() - ownerFrame.topLeft();
        QRect whole(QPoint(), size() + (ownerFrame.size() - ownerInside.size()));
        whole.moveCenter(ownerFrame.center());
        if (const QScreen* where = owner->screen()) {
            const QRect room = where->availableGeometry();
            whole.moveLeft(std::max(room.left(), std::min(whole.left(), room.right() + 1 - whole.width())));
            whole.moveTop(std::max(room.top(), std::min(whole.top(), room.bottom() + 1 - whole.height())));
        }
        setGeometry(QRect(whole.topLeft() + topLeftEdge, size()));
    }
};

class QtPlatformServices final : public PlatformServices {
  public:
    int messageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                      const QString& alternateCaption, const QString& cancelCaption, QWidget* parent,
                      int dismissAnswer = 0) override {
        CentredMessageBox box(QMessageBox::Warning, QStringLiteral("Korvenal"), message, QMessageBox::NoButton, parent);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(explanation);
        // Callers' texts are never markup, whatever they hold.
        if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            informative->setTextFormat(Qt::PlainText);
        if (parent)
            box.setWindowModality(Qt::WindowModal);
        else
            box.setWindowModality(Qt::ApplicationModal);

        QPushButton* action = box.addButton(displayCaption(actionCaption), QMessageBox::AcceptRole);
        QPushButton* alternate = nullptr;
        if (!alternateCaption.isEmpty())
            alternate = box.addButton(displayCaption(alternateCaption), QMessageBox::DestructiveRole);
        // Esc and the close box must always end the dialog: on the cancel button when there is one,
        // otherwise on an invisible button that answers as the caller said.
        QPushButton* cancel = box.addButton(displayCaption(cancelCaption), QMessageBox::RejectRole);
        const bool cancelShown = !cancelCaption.isEmpty();
        if (!cancelShown)
            cancel->hide();
        box.setDefaultButton(action);
        box.setEscapeButton(cancel);

        const ModalKeyboardKeeper keeper;
        box.exec();
        const QAbstractButton* clicked = box.clickedButton();
        if (clicked == action)
            return 1;
        if (alternate && clicked == alternate)
            return 0;
        if (cancelShown && clicked == cancel)
            return -1;
        return dismissAnswer;
    }

    void okDialog(const QString& header, const QString& text, const QString& caption, bool sheet,
                  QWidget* parent = nullptr) override
    {
        const ModalKeyboardKeeper keeper;
        QWidget* owner = dialogOwner(parent);
        if (const auto& show = PlatformServices::shellWindows().okDialog) {
            show(header, text, caption, sheet, owner);
            return;
        }
        CentredMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvenal"), header, QMessageBox::NoButton, owner);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(text);
        box.addButton(caption.isEmpty() ? QStringLiteral("OK") : displayCaption(caption),
                      QMessageBox::AcceptRole);
        box.exec();
    }

    void messageBox(const QString& text) override {
        CentredMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvenal"), text, QMessageBox::Ok,
                              QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        const ModalKeyboardKeeper keeper;
        box.exec();
    }

    void beep() override { QApplication::beep(); }

    QString chooseOpenFile(const QString& title, const QString& prompt, const QStringList& filters) override {
        return runOpenChooser(title, prompt, filters, QString(), {});
    }

    QString chooseOpenFileIn(const QString& title, const QString& prompt, const QStringList& filters,
                             const QString& folder, const QStringList& sideBar) override {
        return runOpenChooser(title, prompt, filters, folder, sideBar);
    }

    QString chooseSaveFile(const QString& title, const QString& suggestedName,
                           const QStringList& filters) override {
        return chooseSaveFileIn(title, suggestedName, filters, QString(), QString());
    }

    QString chooseSaveFileIn(const QString& title, const QString& suggestedName, const QStringList& filters,
                             const QString& folder, const QString& defaultSuffix) override {
        QFileDialog dialog(QApplication::activeWindow(), title);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            dialog.setDirectory(folder);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.setNameFilters(filters);
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }


    bool isWritable(const QString& path) override { return QFileInfo(path).isWritable(); }

    bool openUrl(const QUrl& url) override {
        // xdg-open tells by its exit code whether a browser took the address; QDesktopServices
        // only whether something was started.
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (xdgOpen.isEmpty()) {
            if (QDesktopServices::openUrl(url))
                return true;
            showNoBrowser(url);
            return false;
        }
        auto* process = new QProcess(qApp);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process,
                         [this, process, url](int exitCode, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || exitCode != 0)
                                 showNoBrowser(url);
                             process->deleteLater();
                         });
        QObject::connect(process, &QProcess::errorOccurred, process, [this, process, url](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart)
                return;
            showNoBrowser(url);
            process->deleteLater();
        });
        process->start(xdgOpen, {url.toString(QUrl::FullyEncoded)});
        return true;
    }

    void showNoBrowser(const QUrl& url) {
        okDialog(QStringLiteral("Kein Webbrowser"),
                 QStringLiteral("Es konnte kein Webbrowser gestartet werden. Bitte öffnen Sie diese Adresse in "
                                "Ihrem Browser:\n%1")
                     .arg(url.toString()),
                 QString(), false);
    }

    void showWaitMessage(const QString& text, QWidget* parent) override {
        if (const auto& show = PlatformServices::shellWindows().showWait)
            show(text, parent);
    }

    void hideWaitMessage() override {
        if (const auto& hide = PlatformServices::shellWindows().hideWait)
            hide();
    }

    bool pageSetupDialog(QPrinter& printer, QWidget* parent) override {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    PrintChoice printDialog(QPrinter& printer, QWidget* parent, int pageCount) override
    {
        // Qt would make the print-to-file name itself, cut at a dot in the job's name ("Kopfnoten M., Anna")
        // and with a slash read as a folder. Set on the engine, the name leaves the chosen printer as it is.
        if (printer.outputFileName().isEmpty() && !printer.docName().isEmpty())
            printer.printEngine()->setProperty(QPrintEngine::PPK_OutputFileName, printFileFor(printer.docName()));
        PageRangePrintDialog dialog(printer, parent, pageCount);
        if (dialog.exec() != QDialog::Accepted)
            return PrintChoice::Cancelled;
        return printer.isValid() ? PrintChoice::Print : PrintChoice::PrinterMissing;
    }
};

} // namespace

// Beside the Qt dialogs: the parsers' own builds take the rest of the interface without widgets.
QWidget* PlatformServices::dialogOwner(QWidget* parent)
{
    return parent ? parent->window() : QApplication::activeWindow();
}

PlatformServices& qtPlatformServices() {
    static QtPlatformServices instance;
    return instance;
}
