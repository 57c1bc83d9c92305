#include "SentenceWindow.h"

#include "Anchoring.h"
#include "App.h"
#include "FieldText.h"
#include "FormScale.h"
#include "KVListBox.h"
#include "Menu.h"
#include "PreferencesClass.h"
#include "SentenceListPrinterLink.h"
#include "ui_SentenceWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QHideEvent>
#include <QMenuBar>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace {
QPointer<SentenceWindow> s_window;

// The window as designed, in points of the old layout.
constexpr QSize kDesignedSize(543, 327);
constexpr QSize kDesignedMinimum(520, 250);
// The designed size of the tab pages; the page controls are placed in page coordinates.
constexpr QSize kDesignedPage(533, 227);
} // namespace

SentenceWindow* SentenceWindow::instance() {
    if (!s_window) {
        s_window = new SentenceWindow;
        s_window->Event_Open();
    }
    return s_window;
}

bool SentenceWindow::exists() {
    return !s_window.isNull();
}

SentenceWindow::SentenceWindow() : QMainWindow(nullptr), m_ui(new Ui::SentenceWindow) {
    CreateControls();
}

SentenceWindow::~SentenceWindow() {
    // The number fields act on losing the focus (the sub-number field hands it to the block
    // number): let that happen now, while the window is whole, not while QWidget takes the fields
    // down after this destructor.
    for (int i = 0; i < 3 && focusWidget(); ++i)
        focusWidget()->clearFocus();
    delete m_ui;
}

void SentenceWindow::CreateControls() {
    m_ui->setupUi(this);
    Menu::instance().installMenuBar(this);

    m_scale = FormScale::forWidget(this);
    m_scale.applyFormFonts(this);
    scaleToScreen();
    settleTabPages();
    fitRowsToFonts();
    m_anchoring = Anchoring::install(m_ui->centralwidget);

    m_clipReadyTimer = new QTimer(this);
    m_clipReadyTimer->setObjectName(QStringLiteral("ClipReadyTimer"));
    m_clipReadyTimer->setInterval(4000); // never started
    connect(m_clipReadyTimer, &QTimer::timeout, this, &SentenceWindow::ClipReadyTimer_Action);
    // The open handlers below already look numbers up.
    m_numberSheetTimer = new QTimer(this);
    m_numberSheetTimer->setSingleShot(true);

    // The form reader drops a text of blanks only.
    m_ui->NumListEditField->setPlainText(QStringLiteral(" "));
    m_ui->OrientingListBox->horizontalHeader()->setVisible(true);
    m_ui->OrientingListBox->verticalHeader()->setVisible(false);

    connect(m_ui->TabPanel1, &QTabWidget::currentChanged, this, &SentenceWindow::TabPanel1_Change);
    openControls();
    connectPupilFields();
    connectCascade();
    connectLegacyPopups();
    connectEditing();
    connectNumbers();
    connectOrienting();
    connectStandard();
    connectTransfer();
}

// Lays the window out at its designed physical size; controls that meet in the design still meet.
void SentenceWindow::scaleToScreen()
{
    m_scale.scaleChildren(m_ui->centralwidget);
    for (int i = 0; i < m_ui->TabPanel1->count(); ++i)
        m_scale.scaleChildren(m_ui->TabPanel1->widget(i));

    const int menuHeight = menuBar() ? menuBar()->sizeHint().height() : 0;
    const QSize central = m_scale.scaled(kDesignedSize);
    m_ui->centralwidget->resize(central);
    resize(central.width(), central.height() + menuHeight);
    const QSize minimum = m_scale.scaled(kDesignedMinimum);
    setMinimumSize(minimum.width(), minimum.height() + menuHeight);
    setMaximumSize(32000, 32000);
}

// The orienting table gets the list boxes' rows, sized by its font, instead of the style's tall
// default, so a class's criteria fit on the page.
void SentenceWindow::fitRowsToFonts()
{
    QHeaderView* rows = m_ui->OrientingListBox->verticalHeader();
    const int height = KVListBox::rowHeight(m_ui->OrientingListBox->fontMetrics());
    rows->setMinimumSectionSize(height);
    rows->setDefaultSectionSize(height);
}

// The anchoring records each page control against the designed page size; the tab panel gives
// the pages their real size once shown, and the anchors follow from there.
void SentenceWindow::settleTabPages() {
    const QSize page = m_scale.scaled(kDesignedPage);
    for (int i = 0; i < m_ui->TabPanel1->count(); ++i)
        m_ui->TabPanel1->widget(i)->setGeometry(QRect(QPoint(0, 0), page));
}

void SentenceWindow::openControls() {
    // In creation order; the other controls' open handlers do nothing.
    SexPopupMenu_Open();
    CatSectionPopupMenu_Open();
    ClassesPopupMenu_Open();
    LockBevelButton_Open();
    InitActionsMenuItems();
}

void SentenceWindow::Event_Open() {
    pOrientingListBoxNeedsUpdate = true;
    getContent(storedLastClass());
    UpdateListFont();
    ShowTargetProcessName();
}

void SentenceWindow::Event_Close() {}

// Closing only hides the window, so its state survives. When nothing else would stay on screen
// the program quits instead: without a global menu bar a hidden last window leaves no way back.
void SentenceWindow::closeEvent(QCloseEvent* event) {
    App* app = App::instance();
    if (!app || app->isQuitting() || app->pAppIsQuitting) {
        Event_Close();
        event->accept();
        return;
    }
    event->ignore();
    bool otherVisible = false;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w == this || !w->isVisible())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool) {
            otherVisible = true;
            break;
        }
    }
    if (otherVisible) {
        hide();
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [] {
            if (App* a = App::instance())
                a->DoQuit();
        },
        Qt::QueuedConnection);
}

// Closing only hides the window; shown again it comes back where it stood. Without a position of
// its own the window manager would place it anew, wherever it finds room.
void SentenceWindow::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) // minimized windows come back by themselves
        m_hiddenAt = geometry().topLeft();
    QMainWindow::hideEvent(event);
}

void SentenceWindow::showEvent(QShowEvent* event)
{
    // Sent before the window is mapped, so the position goes to the window manager with it. The
    // inside's position, on the window itself: an unchanged one is no move to the widget, and a
    // frame position would need the frame of a window that is not mapped yet.
    if (!event->spontaneous() && m_hiddenAt) {
        const QPoint at = *std::exchange(m_hiddenAt, std::nullopt);
        if (QWindow* handle = windowHandle())
            handle->setPosition(at);
    }
    QMainWindow::showEvent(event);
}

void SentenceWindow::enterEvent(QEnterEvent* event) {
    setCursor(Qt::ArrowCursor);
    QMainWindow::enterEvent(event);
}

bool SentenceWindow::handleMenuCommand(const QString& itemName) {
    if (itemName == QLatin1String("TransferMenuItem"))
        return _TransferMenuItem_Action();
    if (itemName == QLatin1String("PrintSentenceListItem"))
        return _PrintSentenceListItem_Action();
    if (itemName == QLatin1String("kFileMenuClose"))
        return _kFileMenuClose_Action();
    return false;
}

void SentenceWindow::enableMenuItems() {
    if (QAction* transfer = Menu::instance().item(QStringLiteral("TransferMenuItem")))
        transfer->setEnabled(true);
    if (QAction* print = Menu::instance().item(QStringLiteral("PrintSentenceListItem")))
        print->setEnabled(App::hasSentenceListPrinter());
}

bool SentenceWindow::_TransferMenuItem_Action() {
    DoTransfer();
    return false;
}

bool SentenceWindow::_PrintSentenceListItem_Action() {
    // Shown without waiting: the Du choice is handed over once the window is up.
    if (SentenceListPrinterLink* printer = App::sentenceListPrinter()) {
        QWidget* window = printer->widget();
        window->show();
        window->raise();
        window->activateWindow();
        printer->setUseDuSentences(pCurrUseDu);
    }
    return false;
}

bool SentenceWindow::_kFileMenuClose_Action() {
    return false; // App's handler closes the front window, which hides this one
}

void SentenceWindow::TabPanel1_Change() {
    const int page = m_ui->TabPanel1->currentIndex();
    if (page > 0 && IsSentenceListEditable())
        SetSentenceListEditable(false);
    if (page == 3 && pOrientingListBoxNeedsUpdate)
        InitOrientingListBox();
}

void SentenceWindow::ClipReadyTimer_Action() {
    ShowTargetProcessName();
}

void SentenceWindow::ShowTargetProcessName() {
    App* app = App::instance();
    m_ui->TargetProcNameField->setText(app && app->pPrefs ? app->pPrefs->GetTargetProcessName() : QString());
}

void SentenceWindow::ShowBusyGettingTargetName() {
    m_ui->TargetProcNameField->setText(QStringLiteral("Zielanwendung wird gesucht...."));
    m_ui->TargetProcNameField->repaint();
}

void SentenceWindow::UpdateListFont() {
    App* app = App::instance();
    if (app && app->pPrefs)
        SetListFont(app->pPrefs->GetListFontName(), app->pPrefs->GetListFontSize());
    else
        SetListFont(QStringLiteral("System"), 10);
}

// The list font is given like the form's fonts, in points of the old layout.
void SentenceWindow::SetListFont(const QString& fontName, int fontSize) {
    const QFont font = m_scale.font(fontName, fontSize);
    const QList<QWidget*> targets{m_ui->SentenceListBox, m_ui->SentenceFromListField,
                                  m_ui->SuperCatListBox, m_ui->MainCatListBox,
                                  m_ui->SubCatListBox,   m_ui->SubCatSectionListBox};
    for (QWidget* w : targets) {
        w->setFont(font);
        w->repaint();
    }
}
