#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

namespace Ui {
class PrefsDialog;
}

// The settings window "Voreinstellungen": database file, list font and size, Du form, target
// application and connection type. Each opening builds it anew from the settings; "Sichern" writes
// them back, "Abbrechen", Esc and the close box discard the edits. A movable modal dialog that
// ends itself when closed.
class PrefsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrefsDialog)
public:
    // The one window, created (and filled from the settings) when there is none.
    static PrefsDialog* instance();
    // A window filled from the settings with the given font families as the installed fonts.
    explicit PrefsDialog(const QStringList& installedFonts, QWidget* parent = nullptr);
    ~PrefsDialog() override;

    // ---- fields ---------------------------------------------------------------------------
    QString pProcCreator;
    QString pProcName;
    bool pLinkLocked = false;
    QString pSentencesDBName;
    bool pDBChanged = false;

    void Event_Open();
    void InitFontPopUp(const QString& fontName);
    void InitFSizePopUp(int fontSize);
    void SetTargetProcNameField(const QString& name);
    void SetSentenceDBNameField(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private slots:
    void SaveButton_Action();
    void CancelButton_Action();
    void SelectTargetButton_Action();
    void UseDuCheckBox_Action(bool ticked);
    void SelectDBButton_Action();

private:
    void scaleToScreen();
    // Hands the database the settings now name to App; tells the teacher and keeps the open one
    // (under its old name) when the new one cannot be opened.
    void reopenDatabase(const QString& previousName, bool duChanged);
    // The preferences file could not be written: the teacher learns why, the window stays open.
    void showSaveFailure(const QString& cause);

    Ui::PrefsDialog* m_ui;
    QStringList m_installedFonts;
    // Set once the window was closed: it is deleted soon, and the accessor makes a new one.
    bool m_closed = false;
};
