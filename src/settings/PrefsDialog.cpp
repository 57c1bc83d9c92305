#include "PrefsDialog.h"
#include "ui_PrefsDialog.h"

#include "App.h"
#include "FormScale.h"
#include "LegacyText.h"
#include "PreferencesClass.h"
#include "SentenceWindowLink.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QPointer>
#include <QSignalBlocker>
#include <algorithm>

namespace {
QPointer<PrefsDialog> g_instance;

const QString kCustomConnection = QStringLiteral("ConectCustom");
const QString kGenericConnection = QStringLiteral("ConnectGeneric");
const QString kSystemFont = QStringLiteral("System");
} // namespace

PrefsDialog* PrefsDialog::instance()
{
    if (!g_instance || g_instance->m_closed)
        g_instance = new PrefsDialog(QFontDatabase::families());
    return g_instance;
}

PrefsDialog::PrefsDialog(const QStringList& installedFonts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(new Ui::PrefsDialog), m_installedFonts(installedFonts)
{
    m_ui->setupUi(this);
    // Callers only show the window: it makes itself modal and ends itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    scaleToScreen();
    connect(m_ui->SaveButton, &QPushButton::clicked, this, &PrefsDialog::SaveButton_Action);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &PrefsDialog::CancelButton_Action);
    connect(m_ui->SelectTargetButton, &QPushButton::clicked, this, &PrefsDialog::SelectTargetButton_Action);
    connect(m_ui->SelectDBButton, &QPushButton::clicked, this, &PrefsDialog::SelectDBButton_Action);
    // Only the teacher's click counts: ticking the box from the settings shows no warning.
    connect(m_ui->UseDuCheckBox, &QCheckBox::clicked, this, &PrefsDialog::UseDuCheckBox_Action);
    Event_Open();
}

PrefsDialog::~PrefsDialog()
{
    delete m_ui;
}

// The form is laid out in points of the old layout: the window keeps its physical size, or as much
// of it as the screen holds, so "Sichern" stays in reach on a small screen.
void PrefsDialog::scaleToScreen()
{
    const FormScale scale = FormScale::forWidget(this).fittedTo(size(), WindowPlacement::room(this));
    scale.applyFormFonts(this);
    scale.scaleChildren(this);
    const auto boxes = findChildren<QGroupBox*>();
    for (QGroupBox* box : boxes)
        scale.scaleChildren(box);
    setFixedSize(scale.scaled(size()));
}

void PrefsDialog::Event_Open()
{
    const App* app = App::instance();
    if (!app || !app->pPrefs)
        return;
    const PreferencesClass& prefs = *app->pPrefs;
    pDBChanged = false;
    // Both start off; any other stored value leaves them so.
    if (prefs.GetConnectionType() == kCustomConnection)
        m_ui->CustomTransferRadioButton->setChecked(true);
    if (prefs.GetConnectionType() == kGenericConnection)
        m_ui->GenericTransferRadioButton->setChecked(true);
    InitFontPopUp(prefs.GetListFontName());
    InitFSizePopUp(prefs.GetListFontSize());
    pProcCreator = prefs.GetTargetProcessCreator();
    pProcName = prefs.GetTargetProcessName();
    pLinkLocked = prefs.GetLinkLocked();
    pSentencesDBName = prefs.GetSentencesDBName();
    SetTargetProcNameField(pProcName);
    SetSentenceDBNameField(pSentencesDBName);
    m_ui->UseDuCheckBox->setChecked(prefs.GetUseDu());
}

// Every installed font, then "System"; a stored font that is not installed selects "System".
void PrefsDialog::InitFontPopUp(const QString& fontName)
{
    QComboBox* menu = m_ui->FontPopupMenu;
    const QSignalBlocker blocker(menu);
    menu->clear();
    menu->addItems(m_installedFonts);
    int chosen = -1;
    // Hand-edited settings may differ in case; a later equal name wins.
    for (int i = 0; i < m_installedFonts.size(); ++i)
        if (m_installedFonts.at(i).compare(fontName, Qt::CaseInsensitive) == 0)
            chosen = i;
    menu->addItem(kSystemFont);
    menu->setCurrentIndex(chosen >= 0 ? chosen : menu->count() - 1);
}

// A stored size the ten rows lack selects the first row, "8".
void PrefsDialog::InitFSizePopUp(int fontSize)
{
    QComboBox* menu = m_ui->FSizePopupMenu;
    int chosen = 0;
    for (int row = 0; row < menu->count(); ++row)
        if (legacy::Val(menu->itemText(row)) == fontSize)
            chosen = row;
    const QSignalBlocker blocker(menu);
    menu->setCurrentIndex(chosen);
}

void PrefsDialog::SetTargetProcNameField(const QString& name)
{
    m_ui->TargetProcessName->setText(name);
}

// A database outside the program's folder is kept with its path: the folder part gives way, the
// file's name stays whole, and the tool tip holds the full path.
void PrefsDialog::SetSentenceDBNameField(const QString& name)
{
    QLabel* label = m_ui->SentencesDBNameStaticText;
    const QFontMetrics metrics = label->fontMetrics();
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const QString fileName = name.mid(slash + 1);
    const QString folder = name.left(slash + 1);
    QString shown = name;
    if (metrics.horizontalAdvance(name) > label->width()) {
        const int room = label->width() - metrics.horizontalAdvance(fileName);
        shown = metrics.elidedText(folder, Qt::ElideMiddle, std::max(room, 0)) + fileName;
        if (shown == fileName && !folder.isEmpty())
            shown = QStringLiteral("…/") + fileName;
    }
    label->setText(shown);
    label->setToolTip(name.isEmpty() ? QString() : QDir(App::applicationFolder()).filePath(name));
}

void PrefsDialog::SelectDBButton_Action()
{
    App* app = App::instance();
    if (!app)
        return;
    const QString path = app->ChooseDB();
    if (path.isEmpty())
        return;
    const QString name = App::storedDatabaseName(path);
    SetSentenceDBNameField(name);
    pSentencesDBName = name;
    pDBChanged = true;
}

// The chooser stores the target and locks the link at once; "Abbrechen" does not undo that.
void PrefsDialog::SelectTargetButton_Action()
{
    App* app = App::instance();
    if (!app || !app->pPrefs || !app->SelectTargetApp())
        return;
    pProcCreator = app->pPrefs->GetTargetProcessCreator();
    pProcName = app->pPrefs->GetTargetProcessName();
    SetTargetProcNameField(pProcName);
    pLinkLocked = true;
}

void PrefsDialog::UseDuCheckBox_Action(bool ticked)
{
    if (!ticked)
        return;
    if (App* app = App::instance())
        app->ShowOKSheetDialog(QStringLiteral("ACHTUNG!"),
                               QStringLiteral("Sie haben die Verwendung der Formulierungen in \"Du\"-Form gewählt. "
                                              "Bitte beachten Sie, dass diese nur bei den Formulierungen der "
                                              "Kategorie \"Normalform\" zur Verfügung stehen!"),
                               QStringLiteral("OK"));
}

void PrefsDialog::CancelButton_Action()
{
    close();
}

// The order matters: the first write holds the old lock and Du form, and only a Du change writes
// the file a second time, carrying both. A write that fails keeps the window open with the edits.
void PrefsDialog::SaveButton_Action()
{
    App* app = App::instance();
    if (!app || !app->pPrefs) {
        close();
        return;
    }
    PreferencesClass& prefs = *app->pPrefs;
    const PreferencesClass before = prefs;
    if (m_ui->CustomTransferRadioButton->isChecked())
        prefs.SetConnectionType(kCustomConnection);
    else if (m_ui->GenericTransferRadioButton->isChecked())
        prefs.SetConnectionType(kGenericConnection);
    prefs.SetListFontName(m_ui->FontPopupMenu->currentText());
    prefs.SetListFontSize(legacy::Val(m_ui->FSizePopupMenu->currentText()));
    const QString previousDBName = prefs.pSentencesDBName;
    prefs.SetTargetProcessCreator(pProcCreator);
    prefs.SetTargetProcessname(pProcName);
    prefs.SetSentencesDBName(pSentencesDBName);
    QString failure;
    if (!app->SavePrefs(prefs, &failure)) {
        // Nothing of it takes effect: "Abbrechen" still discards the edits, "Sichern" tries again.
        prefs = before;
        showSaveFailure(failure);
        return;
    }

    if (SentenceWindowLink* sentenceWindow = app->sentenceWindow()) {
        sentenceWindow->UpdateListFont();
        sentenceWindow->ShowTargetProcessName();
    }
    prefs.SetLinkLocked(true);
    app->showLinkLockEverywhere(prefs.GetLinkLocked());

    bool duChanged = false;
    if (prefs.GetUseDu() != m_ui->UseDuCheckBox->isChecked()) {
        prefs.SetUseDu(m_ui->UseDuCheckBox->isChecked());
        if (!app->SavePrefs(prefs, &failure)) {
            // The rest is saved; the Du form waits for the next "Sichern", and the library stays as it is.
            prefs.SetUseDu(!m_ui->UseDuCheckBox->isChecked());
            showSaveFailure(failure);
            return;
        }
        duChanged = true;
    }
    if (pDBChanged || duChanged)
        reopenDatabase(previousDBName, duChanged);
    close();
}

void PrefsDialog::showSaveFailure(const QString& cause)
{
    QString text = QStringLiteral("Die Einstellungen konnten nicht in „%1“ gesichert werden")
                       .arg(QDir::toNativeSeparators(App::preferencesFile()));
    if (!cause.isEmpty())
        text += QStringLiteral(" (%1)").arg(cause);
    text += QStringLiteral(". Das Fenster bleibt offen, damit nichts verloren geht: Mit „Sichern“ versuchen Sie es "
                           "erneut.");
    App::instance()->ShowOKSheetDialog(QStringLiteral("Einstellungen nicht gesichert!"), text, QStringLiteral("OK"));
}

void PrefsDialog::reopenDatabase(const QString& previousName, bool duChanged)
{
    App* app = App::instance();
    PreferencesClass& prefs = *app->pPrefs;
    SentenceWindowLink* sentenceWindow = app->sentenceWindow();
    // An edit still open in the sentence list belongs to the database it was begun on.
    if (sentenceWindow)
        sentenceWindow->savePendingSentenceEdit();
    const QString wanted = prefs.pSentencesDBName;
    QString failure;
    const bool reopened = app->reopenSentenceDBwithName(wanted, &failure);
    if (!reopened) {
        // The open database stays in use, and the settings name it again, so the next start opens it too.
        prefs.SetSentencesDBName(previousName);
        app->SavePrefs(prefs);
    }
    // A new database, or the old one in the other form: the window shows what the settings now say.
    if (reopened || duChanged) {
        hide();
        if (sentenceWindow && sentenceWindow->getContent(prefs.GetLastClass()))
            sentenceWindow->updateSentence2Number();
    }
    if (reopened)
        return;
    QString text = QStringLiteral("Die Formulierungshilfen-Datenbank „%1“ konnte nicht geöffnet werden.").arg(wanted);
    if (!failure.isEmpty())
        text += QLatin1Char(' ') + failure;
    text += QStringLiteral(" Die bisherige Datenbank „%1“ bleibt in Gebrauch.").arg(previousName);
    app->ShowOKDialog(QStringLiteral("Datenbank nicht geöffnet!"), text, QString());
}

void PrefsDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted())
        m_closed = true;
}

void PrefsDialog::done(int result)
{
    m_closed = true;
    QDialog::done(result);
}
