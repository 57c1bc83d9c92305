#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QUrl;
class QPrinter;

// Everything the program asks of the desktop that a test must be able to script: dialogs,
// choosers, the beep, file writability and the web browser.
// The real implementation shows Qt dialogs; tests install a scripted fake.
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    // The one instance in use. Never null: the Qt implementation is installed on first use.
    static PlatformServices& current();
    // Replaces the instance in use (tests); pass nullptr to go back to the Qt implementation.
    // The caller keeps ownership.
    static void setCurrent(PlatformServices* services);

    // Message dialog with the caution icon. Empty alternate/cancel captions hide those buttons.
    // Returns 1 for the action button, 0 for the alternate button, -1 for cancel.
    // A parent shows it window-modally on that window, otherwise application-modally.
    // Esc and the close box answer -1 when the cancel button is shown, otherwise dismissAnswer: a
    // question whose alternate destroys something passes 1, so they never choose it.
    virtual int messageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                              const QString& alternateCaption, const QString& cancelCaption, QWidget* parent,
                              int dismissAnswer = 0) = 0;

    // The program's own OK window: header, text, button caption (empty keeps "OK").
    // sheet=true shows it as the sheet variant. It stands on parent's window, without one on the
    // active window (dialogOwner).
    virtual void okDialog(const QString& header, const QString& text, const QString& caption, bool sheet,
                          QWidget* parent = nullptr) = 0;
    // The window an OK window with this parent stands on.
    static QWidget* dialogOwner(QWidget* parent);

    // The plain message box: one text and an OK button.
    virtual void messageBox(const QString& text) = 0;

    virtual void beep() = 0;

    // File-open chooser. filters are Qt name filters ("Satzdatenbank (*.vqd)"); returns the chosen
    // path or an empty text when cancelled.
    virtual QString chooseOpenFile(const QString& title, const QString& prompt, const QStringList& filters) = 0;
    // File-open chooser that opens in folder and offers the folders of sideBar as places to go.
    virtual QString chooseOpenFileIn(const QString& title, const QString& prompt, const QStringList& filters,
                                     const QString& folder, const QStringList& sideBar) = 0;
    // File-save chooser with a suggested name; empty text when cancelled.
    virtual QString chooseSaveFile(const QString& title, const QString& suggestedName,
                                   const QStringList& filters) = 0;
    // File-save chooser that opens in folder (the plain one opens wherever a chooser was last).
    // defaultSuffix ("kvk", no dot) is added to a typed name without one before the chooser asks
    // whether to replace an existing file, so the question is about the file that will be written.
    virtual QString chooseSaveFileIn(const QString& title, const QString& suggestedName, const QStringList& filters,
                                     const QString& folder, const QString& defaultSuffix = QString());

    // Whether the program may write the file.
    virtual bool isWritable(const QString& path) = 0;

    // Opens the address in the web browser. When no browser can be started the teacher is told
    // so, with the address to open by hand.
    virtual bool openUrl(const QUrl& url) = 0;

    // The "Bitte warten" sheet over parent (or the active window) with text, until hidden again.
    virtual void showWaitMessage(const QString& text, QWidget* parent) = 0;
    virtual void hideWaitMessage() = 0;

    // Page setup for a printer the caller made for one print (orientation preset by the caller).
    // Returns whether the teacher confirmed.
    virtual bool pageSetupDialog(QPrinter& printer, QWidget* parent) = 0;

    // Answer of the print dialog. PrinterMissing: confirmed, but the chosen printer can't be used
    // (removed meanwhile); the caller says so and prints nothing.
    enum class PrintChoice { Print, Cancelled, PrinterMissing };
    // The print dialog for printer; on Print the printer is ready to be painted on, and its page range
    // (printRange, pageRanges) says which pages the job prints. pageCount, where the job knows it
    // before the dialog, bounds the range that can be chosen (0: not known).
    virtual PrintChoice printDialog(QPrinter& printer, QWidget* parent, int pageCount = 0) = 0;

    // The program's own message windows live in the shell, above this layer; the shell registers
    // how to show them. Without them the Qt implementation falls back to plain Qt dialogs.
    struct ShellWindows {
        std::function<void(const QString& header, const QString& text, const QString& caption, bool sheet,
                           QWidget* owner)>
            okDialog;
        std::function<void(const QString& text, QWidget* parent)> showWait;
        std::function<void()> hideWait;
    };
    static void setShellWindows(ShellWindows windows);
    static const ShellWindows& shellWindows();
};
