#pragma once
#include "PlatformServices.h"

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

// Scripted stand-in for the desktop: records every dialog and answers from queues, so no test
// ever blocks on a modal window. Installs itself as the current services while it lives.
class FakePlatformServices final : public PlatformServices
{
public:
    FakePlatformServices();
    ~FakePlatformServices() override;

    struct Shown {
        QString kind; // "message", "ok", "oksheet", "box", "open", "save", "wait", "pagesetup", "print"
        QString header;
        QString text;
        QStringList captions;
        // The window a message or OK dialog stands on (is centred on); null for none.
        QPointer<QWidget> owner;
    };

    // What was shown, oldest first.
    QList<Shown> shown;
    int beeps = 0;
    QStringList openedUrls;

    // Answers, consumed in order. messageDialog answers 1 when the queue is empty; the choosers
    // answer "" (cancelled).
    QQueue<int> messageAnswers;
    // Runs while a message or OK dialog is up, before it answers (shown.last() is that dialog).
    std::function<void()> whileDialog;
    // A message answer that stands for Esc or the close box: answered as the real dialog does,
    // -1 with a cancel button, otherwise the caller's dismissAnswer.
    static constexpr int dismissed = -100;
    QQueue<QString> openFileAnswers;
    QQueue<QString> saveFileAnswers;
    QSet<QString> readOnlyPaths;

    int messageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                      const QString& alternateCaption, const QString& cancelCaption, QWidget* parent,
                      int dismissAnswer = 0) override;
    // Recorded with the window it stands on, as the real one chooses it.
    void okDialog(const QString& header, const QString& text, const QString& caption, bool sheet,
                  QWidget* parent = nullptr) override;
    void messageBox(const QString& text) override;
    void beep() override { ++beeps; }
    QString chooseOpenFile(const QString& title, const QString& prompt, const QStringList& filters) override;
    // Recorded as kind "open"; where it opened goes to openFolders, its side bar to openSideBars.
    QString chooseOpenFileIn(const QString& title, const QString& prompt, const QStringList& filters,
                             const QString& folder, const QStringList& sideBar) override;
    QStringList openFolders;
    QList<QStringList> openSideBars;
    QString chooseSaveFile(const QString& title, const QString& suggestedName,
                           const QStringList& filters) override;
    // Recorded as kind "save"; where it opened goes to saveFolders, its default suffix to saveSuffixes.
    QString chooseSaveFileIn(const QString& title, const QString& suggestedName, const QStringList& filters,
                             const QString& folder, const QString& defaultSuffix) override;
    QStringList saveFolders;
    QStringList saveSuffixes;
    bool isWritable(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    // Recorded as kind "wait" with its text; waitShowing tells whether it is up now.
    void showWaitMessage(const QString& text, QWidget* parent) override;
    void hideWaitMessage() override { waitShowing = false; }
    bool waitShowing = false;

    // Print dialogs. The page setup answers from pageSetupAnswers (confirmed when empty); the print
    // dialog from printAnswers (cancelled when empty). A PDF answer turns the caller's printer into
    // a PDF file of fixed paper, margins and resolution, keeping the orientation the caller set.
    // Both are recorded with the printer's orientation ("landscape"/"portrait") as text and its
    // document name as header.
    struct PrintAnswer {
        PrintChoice choice = PrintChoice::Cancelled;
        QString pdfPath;
        // "Seiten von ... bis": the range as Qt's dialog hands it to the printer; 0: all pages.
        int fromPage = 0;
        int toPage = 0;
        static PrintAnswer pdf(const QString& path) { return {PrintChoice::Print, path}; }
        static PrintAnswer pdfPages(const QString& path, int from, int to)
        {
            return {PrintChoice::Print, path, from, to};
        }
        static PrintAnswer cancelled() { return {PrintChoice::Cancelled, {}}; }
        // The dialog was confirmed but its printer is not valid (a printer removed meanwhile).
        static PrintAnswer invalidPrinter() { return {PrintChoice::PrinterMissing, {}}; }
    };
    QQueue<bool> pageSetupAnswers;
    QQueue<PrintAnswer> printAnswers;
    // The PDF answer's page: A4 with these margins on every side, at this resolution (not 72, so a
    // page that forgets to scale to points shows it).
    static constexpr double printMarginPoints = 20;
    static constexpr int printResolution = 300;
    // Runs while the print dialog is up, before it answers: what the teacher sees meanwhile.
    std::function<void()> whilePrintDialog;
    bool pageSetupDialog(QPrinter& printer, QWidget* parent) override;
    PrintChoice printDialog(QPrinter& printer, QWidget* parent, int pageCount = 0) override;
    // The page count each print dialog was given, oldest first.
    QList<int> printPageCounts;

    // Texts of everything shown, for quick assertions.
    QStringList texts() const;
};
