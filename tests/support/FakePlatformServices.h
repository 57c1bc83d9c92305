#pragma once
#include "PlatformServices.h"

#include <QList>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>

// Scripted stand-in for the desktop: records every dialog and answers from queues, so no test
// ever blocks on a modal window. Installs itself as the current services while it lives.
class FakePlatformServices final : public PlatformServices
{
public:
    FakePlatformServices();
    ~FakePlatformServices() override;

    struct Shown {
        QString kind; // "message", "ok", "oksheet", "box", "open", "save", "wait"
        QString header;
        QString text;
        QStringList captions;
    };

    // What was shown, oldest first.
    QList<Shown> shown;
    int beeps = 0;
    QStringList openedUrls;

    // Answers, consumed in order. messageDialog answers 1 when the queue is empty; the choosers
    // answer "" (cancelled).
    QQueue<int> messageAnswers;
    QQueue<QString> openFileAnswers;
    QQueue<QString> saveFileAnswers;
    bool option = false;
    QSet<QString> readOnlyPaths;

    int messageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                      const QString& alternateCaption, const QString& cancelCaption, QWidget* parent) override;
    void okDialog(const QString& header, const QString& text, const QString& caption, bool sheet) override;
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
    bool optionKeyDown() override { return option; }
    bool isWritable(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    // Recorded as kind "wait" with its text; waitShowing tells whether it is up now.
    void showWaitMessage(const QString& text, QWidget* parent) override;
    void hideWaitMessage() override { waitShowing = false; }
    bool waitShowing = false;

    // Texts of everything shown, for quick assertions.
    QStringList texts() const;
};
