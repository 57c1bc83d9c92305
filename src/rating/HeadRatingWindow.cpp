#include "HeadRatingWindow.h"

#include "Anchoring.h"
#include "App.h"
#include "KopfnotenFormLink.h"
#include "LegacyText.h"
#include "Menu.h"
#include "NoticeBar.h"
#include "Pictures.h"
#include "PreferencesClass.h"
#include "Schueler.h"
#include "SentenceStore.h"
#include "WindowPlacement.h"
#include "ui_HeadRatingWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>
#include <QTimer>

namespace {
// The window as designed, before scaling to the desktop's font.
constexpr QSize kDesignedSize(605, 379);
constexpr QSize kDesignedMinimum(600, 370);
// How long after a change the recovery copy catches up: the most any end of the program can lose.
constexpr int kRecoveryCopyDelayMs = 3000;
} // namespace

HeadRatingWindow::HeadRatingWindow() : QMainWindow(nullptr), m_ui(new Ui::HeadRatingWindow)
{
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    openControls();
    Event_Open();
}

HeadRatingWindow::~HeadRatingWindow()
{
    // Its write in flight ends first, and a failure it reports comes to a window still whole.
    m_recoveryWriter.reset();
    // The cells point at the record: the rows go first.
    m_ui->KatListBox->clear();
    s.reset();
    delete m_ui;
}

void HeadRatingWindow::CreateControls()
{
    m_ui->setupUi(this);
    Menu::instance().installMenuBar(this);
    // A document window: close and minimise, no zoom.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    // Laid out at its physical size, or as large as the screen holds it below the menu bar: a
    // window cut by the screen's edge would hide the controls that do not follow the right edge.
    const int menuHeight = menuBar() ? menuBar()->sizeHint().height() : 0;
    const QSize room = WindowPlacement::room(this);
    m_scale = FormScale::forWidget(this).fittedTo(kDesignedSize, room.isEmpty() ? room : room - QSize(0, menuHeight));
    m_scale.applyFormFonts(m_ui->centralwidget);
    m_scale.scaleChildren(m_ui->centralwidget);
    const QSize central(m_scale.scaled(kDesignedSize.width()), m_scale.scaled(kDesignedSize.height()));
    m_ui->centralwidget->resize(central);
    resize(central.width(), central.height() + menuHeight);
    setMinimumSize(m_scale.scaled(kDesignedMinimum.width()), m_scale.scaled(kDesignedMinimum.height()) + menuHeight);
    setMaximumSize(32000, 32000);
    m_anchoring = Anchoring::install(m_ui->centralwidget);

    // Above the list, where the teacher looks while rating; it shows only when copies cannot be written.
    m_copyNotice = new NoticeBar(m_ui->KatListArea);
    m_copyNotice->setFont(m_scale.font(QStringLiteral("System"), 0));
    m_copyNotice->hide();
    m_ui->KatListAreaLayout->insertWidget(0, m_copyNotice);
    m_ui->KatListAreaLayout->setSpacing(m_scale.scaled(4));
    connect(m_copyNotice, &NoticeBar::closed, this, [] {
        if (App* app = App::instance())
            app->closeRecoveryCopiesNotice();
    });
    if (App* app = App::instance())
        showCopyNotice(app->recoveryCopiesNotice());

    m_ui->TransferNumListButton->setIcon(QIcon(Pictures::uebernhmenicon()));
    connectTransfer();

    m_clipReadyTimer = new QTimer(this);
    m_clipReadyTimer->setObjectName(QStringLiteral("ClipReadyTimer"));
    m_clipReadyTimer->setInterval(4000); // never started
    connect(m_clipReadyTimer, &QTimer::timeout, this, &HeadRatingWindow::ClipReadyTimer_Action);

    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setSingleShot(true);
    m_recoveryTimer->setInterval(kRecoveryCopyDelayMs);
    connect(m_recoveryTimer, &QTimer::timeout, this, &HeadRatingWindow::RecoveryCopyTimer_Action);
    m_recoveryWriter = std::make_unique<RecoveryCopyWriter>();
    connect(m_recoveryWriter.get(), &RecoveryCopyWriter::failed, this, &HeadRatingWindow::recoveryCopyFailed);

    connect(m_ui->PrenameEditField, &QLineEdit::textChanged, this, &HeadRatingWindow::PrenameEditField_TextChange);
    connect(m_ui->NameEditField, &QLineEdit::textChanged, this, &HeadRatingWindow::NameEditField_TextChange);
    connect(m_ui->SexPopupMenu, &QComboBox::currentIndexChanged, this, &HeadRatingWindow::SexPopupMenu_Change);
    connect(m_ui->LockBevelButton, &QAbstractButton::clicked, this, &HeadRatingWindow::LockBevelButton_Action);

    KopfnotenListBox* list = m_ui->KatListBox;
    list->setEditPolicy([this](const QTreeWidgetItem* row, int column) { return mayEditCell(row, column); });
    list->setKeyHandler([this](QKeyEvent* event) { return KatListBox_KeyDown(event); });
    connect(list, &QTreeWidget::itemExpanded, this, &HeadRatingWindow::KatListBox_ExpandRow);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { KatListBox_DoubleClick(); });
    connect(list, &QTreeWidget::itemChanged, this, &HeadRatingWindow::KatListBox_CellAction);
    connect(list, &CustomCellListbox::cellTextEdited, this, &HeadRatingWindow::KatListBox_CellTextChange);
}

void HeadRatingWindow::openControls()
{
    SexPopupMenu_Open();
    KatListBox_Open();
    LockBevelButton_Open();
}

void HeadRatingWindow::Event_Open()
{
    init();
    ShowTargetProcessName();
}

// ---- closing --------------------------------------------------------------------------------

bool HeadRatingWindow::Event_CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting);
    if (!dirty)
        return false;
    App* app = App::instance();
    if (!app)
        return false;
    // A quit asks every window in turn: the teacher must see which pupil the question is about.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    const int answer = app->ShowMessageDialog(
        QStringLiteral("Änderungen sichern?"),
        QStringLiteral("Das Dokument enthält ungesicherte Änderungen! Sollen Sie diese vor dem Schließen gesichert "
                       "werden?"),
        QStringLiteral("Sichern"), QStringLiteral("Nicht sichern") + QChar(13), QStringLiteral("Abbrechen"), this);
    if (answer == -1)
        return true;
    if (answer == 1)
        return !saveDocument();
    return false;
}

void HeadRatingWindow::closeEvent(QCloseEvent* event)
{
    App* app = App::instance();
    if (Event_CancelClose(app && app->isQuitting())) {
        event->ignore();
        return;
    }
    // Saved, discarded or never changed: a copy written for a quit is no longer needed.
    dropRecoveryCopy();
    event->accept();
}

void HeadRatingWindow::showCopyNotice(const QString& text)
{
    m_copyNotice->setText(text);
    m_copyNotice->setVisible(!text.isEmpty());
}

// ---- menu -----------------------------------------------------------------------------------

bool HeadRatingWindow::handleMenuCommand(const QString& itemName)
{
    if (itemName == QLatin1String("kFileMenuSchuelersichern"))
        return _kFileMenuSchuelersichern_Action();
    if (itemName == QLatin1String("kFileMenuDrucken"))
        return _kFileMenuDrucken_Action();
    if (itemName == QLatin1String("kFileMenuLeerformulardrucken"))
        return _kFileMenuLeerformulardrucken_Action();
    if (itemName == QLatin1String("TransferMenuItem"))
        return _TransferMenuItem_Action();
    // "Schüler sichern unter..." has no handler anywhere: it does nothing.
    return false;
}

void HeadRatingWindow::enableMenuItems()
{
    for (const char* name :
         {"kFileMenuSchuelersichern", "kFileMenuDrucken", "kFileMenuLeerformulardrucken", "TransferMenuItem"})
        if (QAction* item = Menu::instance().item(QString::fromLatin1(name)))
            item->setEnabled(true);
}

bool HeadRatingWindow::_kFileMenuSchuelersichern_Action()
{
    saveDocument();
    return true;
}

// The form reads this window's own record while it prints.
bool HeadRatingWindow::_kFileMenuDrucken_Action()
{
    if (s)
        kopfnotenform::print(*s, true);
    return true;
}

bool HeadRatingWindow::_kFileMenuLeerformulardrucken_Action()
{
    if (s)
        kopfnotenform::print(*s, false);
    return true;
}

// ---- pupil fields ---------------------------------------------------------------------------

void HeadRatingWindow::PrenameEditField_TextChange()
{
    if (s)
        s->setVorname(m_ui->PrenameEditField->text());
    markChanged();
}

void HeadRatingWindow::NameEditField_TextChange()
{
    if (s)
        s->setName(m_ui->NameEditField->text());
    markChanged();
}

void HeadRatingWindow::SexPopupMenu_Open()
{
    m_ui->SexPopupMenu->setCurrentIndex(0);
}

void HeadRatingWindow::SexPopupMenu_Change()
{
    if (s)
        s->setGeschlecht(m_ui->SexPopupMenu->currentIndex());
    markChanged();
}

// ---- target row -----------------------------------------------------------------------------

void HeadRatingWindow::LockBevelButton_Open()
{
    if (App* app = App::instance())
        app->SetLinkLock(m_ui->LockBevelButton, app->pPrefs && app->pPrefs->GetLinkLocked());
}

void HeadRatingWindow::LockBevelButton_Action()
{
    if (App* app = App::instance())
        app->ToggleLinkLock();
}

void HeadRatingWindow::ClipReadyTimer_Action()
{
    ShowTargetProcessName();
}

QAbstractButton* HeadRatingWindow::lockButton()
{
    return m_ui ? m_ui->LockBevelButton : nullptr;
}

void HeadRatingWindow::ShowTargetProcessName()
{
    App* app = App::instance();
    m_ui->TargetProcNameField->setText(app && app->pPrefs ? app->pPrefs->GetTargetProcessName() : QString());
}

void HeadRatingWindow::updateListFont()
{
    App* app = App::instance();
    if (app && app->pPrefs)
        setListFont(app->pPrefs->GetListFontName(), app->pPrefs->GetListFontSize());
    else
        setListFont(QStringLiteral("System"), 10);
}

void HeadRatingWindow::setListFont(const QString& name, int size)
{
    m_ui->KatListBox->setFont(m_scale.font(name, size));
    m_ui->KatListBox->viewport()->update();
}

// ---- the record's writes go to the sentence database through App's store --------------------

namespace {
const QString kSaveFailedHeader = QStringLiteral("Speichern nicht möglich!");
// Two programs on one library (a shared folder, a second login): the other one changed the criterion
// after this window read it, and writing over it would lose that change.
const QString kChangedMeanwhile =
    QStringLiteral(" wurde nicht gespeichert: Ein anderes Programm hat dieses Kriterium inzwischen geändert. "
                   "Diese Änderung bleibt erhalten, die Liste zeigt jetzt den gespeicherten Stand.\n\n"
                   "Nicht gespeichert wurde:\n");

// Tells the outcome of a write; true when the value was stored.
bool reportWrite(App* app, const SentenceStore::GroupHeadWrite& write, const QString& what, const QString& typed)
{
    if (!write.failure.isEmpty())
        app->ShowMessageDialog(QStringLiteral("FEHLER"), write.failure, QStringLiteral("OK"), QString(), QString(),
                               nullptr);
    else if (write.changedMeanwhile)
        // The typed value stays in the message, where it can be copied.
        app->ShowOKSheetDialog(kSaveFailedHeader, what + kChangedMeanwhile + typed, QStringLiteral("OK"));
    return write.written();
}
} // namespace

bool HeadRatingWindow::PutGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& sgn, double loaded,
                                      double weight, std::optional<double>* storedNow)
{
    App* app = App::instance();
    if (!app)
        return false;
    const SentenceStore::GroupHeadWrite write =
        app->store().putGewichtIfUnchanged(mainCat, subCat, sgn, loaded, weight);
    if (write.changedMeanwhile && storedNow)
        *storedNow = legacy::valDouble(write.storedNow);
    return reportWrite(app, write, QStringLiteral("Das geänderte Gewicht"), weightText(weight));
}

bool HeadRatingWindow::PutSatz2SGN(const QString& mainCat, const QString& subCat, const QString& sgn,
                                   const QString& loaded, const QString& text, std::optional<QString>* storedNow)
{
    App* app = App::instance();
    if (!app)
        return false;
    const SentenceStore::GroupHeadWrite write = app->store().putSatzIfUnchanged(mainCat, subCat, sgn, loaded, text);
    if (write.changedMeanwhile && storedNow)
        *storedNow = write.storedNow;
    return reportWrite(app, write, QStringLiteral("Die geänderte Formulierung"), text);
}
