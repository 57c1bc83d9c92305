// The sentence window's keys on a real X server with a window manager: while the "Bitte warten"
// window is up no key or shortcut reaches the window below; afterwards the keyboard goes on
// reaching the window and the control that had it; and typing a first name raises no window
// that would take the keys that follow, nor does typing the sex or a pause in typing a number.
#include "Menu.h"
#include "OrientingListBox.h"
#include "PlatformServices.h"
#include "PreferencesClass.h"
#include "SentenceWindowTestSupport.h"
#include "WaitMessagesWindow.h"
#include "XSession.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>
#include <xcb/xcb.h>

namespace {
XSession g_session;

enum Column { LevelColumn = 2 };

// Counts the key releases the X server hands the program, before Qt has done anything with them.
class KeyReleaseCounter final : public QAbstractNativeEventFilter
{
public:
    KeyReleaseCounter() { qApp->installNativeEventFilter(this); }
    ~KeyReleaseCounter() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type == "xcb_generic_event_t" &&
            (static_cast<xcb_generic_event_t*>(message)->response_type & ~0x80) == XCB_KEY_RELEASE)
            ++releases;
        return false;
    }
    int releases = 0;
};

// A key with the modifiers held, and how many keys it releases.
struct Chord
{
    const char* key;
    Qt::KeyboardModifiers modifiers;
    const char* item; // the menu item it is the shortcut of
    int releases() const
    {
        return 1 + (modifiers.testFlag(Qt::ControlModifier) ? 1 : 0) + (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0);
    }
};

// Runs once, at the first turn of events after the watched window is next shown.
class AfterShow final : public QObject
{
public:
    AfterShow(QObject* watched, std::function<void()> run) : m_run(std::move(run))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_run) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, std::exchange(m_run, nullptr), Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_run;
};
// Notes every dialog that comes up while it lives, by its texts. One left up longer than
// closeAfterMs is closed, so a window that should not have come fails the test and never hangs it.
class DialogWatch final : public QObject
{
public:
    explicit DialogWatch(int closeAfterMs) : m_closeAfterMs(closeAfterMs)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(20);
    }

    QStringList seen;
    // Whether the watch had to close one: then no key or button ended it.
    bool closedOne = false;
    // Runs for each dialog as it comes up, inside the dialog's own event loop.
    std::function<void(QDialog*)> onShown;
    // The first message box's text, and whether it had the keyboard before it was answered.
    QString asked;
    bool hadKeyboard = false;

    // A question runs its own event loop: the first message box is answered from there with that
    // key, as soon as it has the keyboard.
    void answerFirstBoxWith(XInput* input, const QByteArray& key)
    {
        onShown = [this, input, key](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box || !asked.isEmpty())
                return;
            asked = box->text();
            hadKeyboard = QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 3000);
            input->key(key.constData());
        };
    }

    // The dialog up now, if any.
    QDialog* showing() const
    {
        for (const Up& up : m_up)
            if (up.dialog && up.dialog->isVisible())
                return up.dialog;
        return nullptr;
    }

private:
    struct Up
    {
        QPointer<QDialog> dialog;
        QElapsedTimer since;
    };

    void look()
    {
        QList<Up> up;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            const auto known =
                std::find_if(m_up.cbegin(), m_up.cend(), [dialog](const Up& u) { return u.dialog == dialog; });
            if (known != m_up.cend()) {
                up << *known;
                continue;
            }
            QStringList texts;
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            seen << texts.join(u' ');
            up << Up{dialog, {}};
            up.last().since.start();
            if (onShown) {
                m_up = up;
                onShown(dialog);
            }
        }
        m_up = up;
        for (const Up& u : std::as_const(m_up))
            if (u.dialog && u.since.elapsed() > m_closeAfterMs) {
                closedOne = true;
                u.dialog->reject();
            }
    }

    int m_closeAfterMs;
    QTimer m_poll;
    QList<Up> m_up;
};

// Notes the keys that reach the watched control, by name.
class KeyLog final : public QObject
{
public:
    explicit KeyLog(QObject* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            keys << (key->key() == Qt::Key_Return ? QStringLiteral("Return") : key->text());
        }
        return false;
    }
    QStringList keys;
};

const QString kTextChangedByHand = QStringLiteral("Der Text unter der Satzliste wurde von Hand geändert.");
} // namespace

class SentenceWindowKeysX11Test : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keysReachTableAfterItsBuild();
    void focusReturnsToItsControlAfterWaitWindow();
    void shortcutsWaitForTheTable();
    void typedNameKeepsEveryKey_data();
    void typedNameKeepsEveryKey();
    void typedSexKeepsEveryKey();
    void pauseInTypedNumberKeepsEveryKey();
    void copyingTypedNumberEndsNoTyping();

private:
    OrientingListBox* table() const { return control<OrientingListBox>("OrientingListBox"); }
    QLineEdit* prename() const { return control<QLineEdit>("PrenameEditField"); }
    // XTEST takes the screen's pixels; Qt hands out scaled ones.
    QPoint centreOf(const QWidget* widget, const QRect& rect) const
    {
        return widget->mapToGlobal(rect.center()) * widget->devicePixelRatioF();
    }
    void waitForWaitWindowGone();

    std::unique_ptr<XInput> m_input;
};

void SentenceWindowKeysX11Test::initTestCase()
{
    KV_OPEN_X_INPUT(g_session, m_input);

    QVERIFY(startWithEmptyDatabase(Bridge::None, 3));
    SentenceImport in = importer();
    // super, category, sub, level, first class, last class, Nr, variants, Du variants
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 1, "m1", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 3, 1, 4, 2, "m3", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Sorgfalt", "Heftführung", 1, 1, 4, 3, "h1", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Sorgfalt", "Heftführung", 4, 1, 4, 4, "h4", ""));
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Pünktlichkeit", "Anwesenheit", 1, 1, 4, 5, "p1", ""));
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Pünktlichkeit", "Anwesenheit", 2, 1, 4, 6, "p2", ""));
    // A block of the upper classes only: its number is wrong once the class goes back to 3.
    QVERIFY(in.InsertDBRec("Lesen", "Vorlesen", "Betonung", 1, 5, 8, 90, "s1", ""));
    // Of the upper classes too: on the way to 126 they lack block 1 and block 12.
    QVERIFY(in.InsertDBRec("Lesen", "Vorlesen", "Tempo", 1, 5, 8, 126, "t1", ""));
    // Rows enough that the build lets events run while the wait window is up, as with the sample.
    for (int i = 1; i <= 40; ++i)
        QVERIFY(in.InsertDBRec("Weitere", QStringLiteral("K%1").arg(i), QStringLiteral("U%1").arg(i), 1, 1, 4, 10 + i,
                               QStringLiteral("e%1").arg(i), ""));
    // Shown as at start-up: the window manager gives it the keyboard, nobody asks for it.
    QVERIFY(openWindow(Wait::Exposed));
    QTRY_COMPARE(QApplication::activeWindow(), window());
}

void SentenceWindowKeysX11Test::cleanupTestCase()
{
    stopApp();
    m_input.reset();
}

void SentenceWindowKeysX11Test::waitForWaitWindowGone()
{
    QTRY_VERIFY(WaitMessagesWindow::instance()->isHidden());
    // The window manager hands the focus on only after the wait window is unmapped.
    QTest::qWait(500);
}

// The tab is clicked, the table is built behind the wait window, a row is clicked and rated by
// key; the arrows and typing into the first name follow.
void SentenceWindowKeysX11Test::keysReachTableAfterItsBuild()
{
    auto* tabs = control<QTabWidget>("TabPanel1");
    QTabBar* bar = tabs->tabBar();
    // The keyboard must never go to the wait window: a window manager that leaves the X focus in
    // place when it goes (matchbox in the program) strands Qt's keyboard with the hidden window.
    QStringList keyboardWent;
    const QMetaObject::Connection watch =
        connect(qApp, &QGuiApplication::focusWindowChanged, this,
                [&keyboardWent](QWindow* to) { keyboardWent << (to ? to->objectName() : QStringLiteral("-")); });
    m_input->click(centreOf(bar, bar->tabRect(3)));
    QTRY_COMPARE(tabs->currentIndex(), 3);
    QTRY_COMPARE(table()->rowCount(), 43);
    waitForWaitWindowGone();
    disconnect(watch);
    QVERIFY2(!keyboardWent.contains(QStringLiteral("WaitMessagesWindowWindow")), qPrintable(keyboardWent.join(u' ')));
    QCOMPARE(QGuiApplication::focusWindow(), window()->windowHandle());

    m_input->click(centreOf(table()->viewport(), table()->visualItemRect(table()->item(2, 1))));
    QTRY_COMPARE(table()->currentRow(), 2);
    m_input->key("2");
    QTRY_COMPARE_WITH_TIMEOUT(table()->item(2, LevelColumn)->text(), QStringLiteral("2"), 3000);
    m_input->key("Up");
    QTRY_COMPARE_WITH_TIMEOUT(table()->currentRow(), 1, 3000);
    m_input->key("4");
    QTRY_COMPARE_WITH_TIMEOUT(table()->item(1, LevelColumn)->text(), QStringLiteral("4"), 3000);

    m_input->click(centreOf(prename(), prename()->rect()));
    QTRY_VERIFY(prename()->hasFocus());
    m_input->key("B");
    m_input->key("e");
    QTRY_COMPARE_WITH_TIMEOUT(prename()->text(), QStringLiteral("Be"), 3000);
}

// Any wait window: the keys go on into the control that had the focus before it, unclicked.
void SentenceWindowKeysX11Test::focusReturnsToItsControlAfterWaitWindow()
{
    prename()->clear();
    m_input->click(centreOf(prename(), prename()->rect()));
    QTRY_VERIFY(prename()->hasFocus());

    bool keyboardWentToWait = false;
    const QMetaObject::Connection watch = connect(qApp, &QGuiApplication::focusWindowChanged, this, [&](QWindow* to) {
        keyboardWentToWait |= to && to->objectName() == QLatin1String("WaitMessagesWindowWindow");
    });
    WaitMessagesWindow* wait = WaitMessagesWindow::instance(window());
    wait->show();
    QVERIFY(QTest::qWaitForWindowExposed(wait));
    QTest::qWait(300);
    wait->hide();
    waitForWaitWindowGone();
    disconnect(watch);
    QVERIFY(!keyboardWentToWait);

    QCOMPARE(QGuiApplication::focusWindow(), window()->windowHandle());
    m_input->key("M");
    m_input->key("i");
    QTRY_COMPARE_WITH_TIMEOUT(prename()->text(), QStringLiteral("Mi"), 3000);
    QCOMPARE(QApplication::activeWindow(), window());
}

// A class chosen on the orienting page builds the table again behind the wait window. The menu
// shortcuts pressed meanwhile would act on the half-built table (transfer it, open another library
// or pupil, quit): none of them fires, and afterwards they all do.
void SentenceWindowKeysX11Test::shortcutsWaitForTheTable()
{
    const QList<Chord> chords = {
        {"u", Qt::ControlModifier, "TransferMenuItem"},
        {"o", Qt::ControlModifier | Qt::ShiftModifier, "kFileMenuFormulierungshilfenoeffnen"},
        {"o", Qt::ControlModifier, "kFileMenuSchueleroeffnen"},
        {"q", Qt::ControlModifier, "FileQuit"},
    };
    // "Schüler öffnen" is on only where rating windows can be made; its chooser is answered "cancelled".
    App::setRatingWindowFactory([]() -> RatingWindowLink* { return nullptr; });
    const auto noRatingWindows = qScopeGuard([] { App::setRatingWindowFactory(nullptr); });
    QHash<QString, int> fired;
    QList<QMetaObject::Connection> watches;
    const auto unwatch = qScopeGuard([&watches] {
        for (const QMetaObject::Connection& watch : std::as_const(watches))
            disconnect(watch);
    });
    for (const Chord& chord : chords) {
        QAction* action = Menu::instance().item(QString::fromLatin1(chord.item));
        QVERIFY(action);
        const QString item = QString::fromLatin1(chord.item);
        watches << connect(action, &QAction::triggered, this, [&fired, item] { ++fired[item]; });
    }
    auto* tabs = control<QTabWidget>("TabPanel1");
    auto* classes = control<QComboBox>("ClassesPopupMenu");
    tabs->setCurrentIndex(3);
    waitForWaitWindowGone();
    table()->setFocus();
    QTRY_VERIFY(table()->hasFocus());

    // The keys are pressed once the wait window is up, and the build goes on only once the program
    // has read them all from the X server.
    bool pressedDuringWait = false;
    bool allArrived = false;
    AfterShow afterShow(WaitMessagesWindow::instance(window()), [&] {
        KeyReleaseCounter counter;
        int expected = 0;
        for (const Chord& chord : chords) {
            m_input->key(chord.key, chord.modifiers);
            expected += chord.releases();
        }
        pressedDuringWait = WaitMessagesWindow::instance()->isVisible();
        const QDeadlineTimer deadline(10000);
        while (counter.releases < expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        allArrived = counter.releases >= expected;
        // What the X server sent is handed through Qt before the build goes on.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    });
    classes->setCurrentIndex(classes->currentIndex() == 0 ? 1 : 0);
    QTRY_VERIFY(pressedDuringWait);
    QVERIFY(allArrived);
    waitForWaitWindowGone();
    QTRY_COMPARE(table()->rowCount(), 43);
    QVERIFY2(fired.isEmpty(), qPrintable(QStringList(fired.keys()).join(u' ')));

    // Afterwards the window's shortcuts work again (quitting is left out: it would end the test).
    QCOMPARE(QGuiApplication::focusWindow(), window()->windowHandle());
    for (const Chord& chord : chords) {
        if (qstrcmp(chord.item, "FileQuit") == 0)
            continue;
        m_input->key(chord.key, chord.modifiers);
        QTRY_COMPARE_WITH_TIMEOUT(fired.value(QString::fromLatin1(chord.item)), 1, 3000);
    }
}

// With a number the class lacks in the number entry and text changed by hand in the transfer
// field, "Mia" typed into the first name stays "Mia": no window comes up on a key. Leaving the
// field brings the question about the text, and the keys that confirm it keep the text, as does
// Esc: it never chooses "Neu bilden".
void SentenceWindowKeysX11Test::typedNameKeepsEveryKey_data()
{
    QTest::addColumn<QByteArray>("confirm");
    QTest::newRow("Return") << QByteArray("Return");
    QTest::newRow("space") << QByteArray("space");
    QTest::newRow("Escape") << QByteArray("Escape");
}

void SentenceWindowKeysX11Test::typedNameKeepsEveryKey()
{
    QFETCH(QByteArray, confirm);
    // The program's own message windows, as the teacher gets them.
    PlatformServices::setCurrent(nullptr);
    const auto fakeBack = qScopeGuard([this] { PlatformServices::setCurrent(m_services.get()); });
    DialogWatch watch(2000);

    control<QTabWidget>("TabPanel1")->setCurrentIndex(0);
    auto* classes = control<QComboBox>("ClassesPopupMenu");
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    auto* catNo = control<QLineEdit>("CatNoEditField");
    prename()->clear();
    catNo->clear();
    clickRow(control<QListWidget>("SentenceListBox"), 0);
    QCOMPARE(field->toPlainText(), QStringLiteral("m1"));
    field->setPlainText(QStringLiteral("m1 von Hand."));
    classes->setCurrentIndex(4);
    catNo->setText(QStringLiteral("90"));
    control<QLineEdit>("SubNoEditField")->setText(QStringLiteral("1"));
    QCOMPARE(control<QPlainTextEdit>("SentenceEditField")->toPlainText(), QStringLiteral("s1"));
    classes->setCurrentIndex(2);
    QTest::qWait(100);
    QCOMPARE(watch.seen, QStringList());

    m_input->click(centreOf(prename(), prename()->rect()));
    QTRY_VERIFY(prename()->hasFocus());
    m_input->key("M");
    m_input->key("i");
    m_input->key("a");
    QTRY_COMPARE_WITH_TIMEOUT(prename()->text(), QStringLiteral("Mia"), 3000);
    QTest::qWait(300);
    QCOMPARE(watch.seen, QStringList());
    QCOMPARE(field->toPlainText(), QStringLiteral("m1 von Hand."));
    QVERIFY(catNo->toolTip().contains(QStringLiteral("nicht vorhanden")));

    watch.answerFirstBoxWith(m_input.get(), confirm);
    m_input->key("Tab");
    QTRY_COMPARE_WITH_TIMEOUT(watch.asked, kTextChangedByHand, 3000);
    QVERIFY(watch.hadKeyboard);
    QTRY_VERIFY_WITH_TIMEOUT(!watch.showing(), 3000);
    QVERIFY(!watch.closedOne);
    QCOMPARE(field->toPlainText(), QStringLiteral("m1 von Hand."));
    QTest::qWait(100);
    QCOMPARE(watch.seen.size(), 1); // the question alone: the number is marked, not announced
    classes->setCurrentIndex(2);
    catNo->clear();
}

// With text changed by hand in the transfer field, Tab into "Geschlecht" and "w" then Return at
// typing speed: both keys reach the field, no window comes up on them. Leaving the field brings
// the question, and Return there keeps the text.
void SentenceWindowKeysX11Test::typedSexKeepsEveryKey()
{
    PlatformServices::setCurrent(nullptr);
    const auto fakeBack = qScopeGuard([this] { PlatformServices::setCurrent(m_services.get()); });
    DialogWatch watch(2000);

    control<QTabWidget>("TabPanel1")->setCurrentIndex(0);
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    auto* sex = control<QComboBox>("SexPopupMenu");
    prename()->clear();
    QCOMPARE(sex->currentText(), QStringLiteral("m"));
    clickRow(control<QListWidget>("SentenceListBox"), 0);
    QCOMPARE(field->toPlainText(), QStringLiteral("m1"));
    field->setPlainText(QStringLiteral("m1 von Hand."));

    m_input->click(centreOf(prename(), prename()->rect()));
    QTRY_VERIFY(prename()->hasFocus());
    m_input->key("Tab");
    QTRY_VERIFY_WITH_TIMEOUT(sex->hasFocus(), 3000);
    KeyLog log(sex);
    m_input->key("w");
    m_input->key("Return");
    QTRY_COMPARE_WITH_TIMEOUT(log.keys, QStringList({"w", "Return"}), 3000);
    QCOMPARE(sex->currentText(), QStringLiteral("w"));
    QTest::qWait(300);
    QCOMPARE(watch.seen, QStringList());
    QVERIFY(!watch.closedOne);
    QCOMPARE(field->toPlainText(), QStringLiteral("m1 von Hand."));

    watch.answerFirstBoxWith(m_input.get(), "Return");
    m_input->key("Tab");
    QTRY_COMPARE_WITH_TIMEOUT(watch.asked, kTextChangedByHand, 3000);
    QVERIFY(watch.hadKeyboard);
    QTRY_VERIFY_WITH_TIMEOUT(!watch.showing(), 3000);
    QVERIFY(!watch.closedOne);
    QCOMPARE(field->toPlainText(), QStringLiteral("m1 von Hand."));
    QCOMPARE(watch.seen.size(), 1);
    // Back to "m" for whatever follows, with nothing left to ask about.
    field->clear();
    sex->setCurrentIndex(0);
}

// "1", a look at the keyboard, then "26" into the block number: every digit reaches the field, no
// window comes up on the pause although class 5 has no block 1. A number the class lacks, left
// with Tab, brings its sheet once, and the sheet has the keyboard.
void SentenceWindowKeysX11Test::pauseInTypedNumberKeepsEveryKey()
{
    PlatformServices::setCurrent(nullptr);
    const auto fakeBack = qScopeGuard([this] { PlatformServices::setCurrent(m_services.get()); });
    DialogWatch watch(2000);

    auto* tabs = control<QTabWidget>("TabPanel1");
    auto* classes = control<QComboBox>("ClassesPopupMenu");
    auto* catNo = control<QLineEdit>("CatNoEditField");
    auto* subNo = control<QLineEdit>("SubNoEditField");
    const int classBefore = classes->currentIndex();
    const auto back = qScopeGuard([&] {
        catNo->clear();
        subNo->clear();
        classes->setCurrentIndex(classBefore);
        tabs->setCurrentIndex(0);
    });
    tabs->setCurrentIndex(1);
    QTRY_VERIFY(catNo->isVisible());
    classes->setCurrentIndex(4);
    catNo->clear();
    subNo->setText(QStringLiteral("1"));

    m_input->click(centreOf(catNo, catNo->rect()));
    QTRY_VERIFY(catNo->hasFocus());
    m_input->key("1");
    QTRY_COMPARE_WITH_TIMEOUT(catNo->text(), QStringLiteral("1"), 3000);
    // Typed from a timer: a window that came up meanwhile runs its own event loop, and the keys
    // must reach the X server while it is up, as the teacher's do.
    bool typed = false;
    QTimer::singleShot(1500, this, [this, &typed] {
        m_input->key("2");
        m_input->key("6");
        typed = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(typed, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(catNo->text(), QStringLiteral("126"), 3000);
    QCOMPARE(control<QPlainTextEdit>("SentenceEditField")->toPlainText(), QStringLiteral("t1"));
    QCOMPARE(watch.seen, QStringList());

    // The sheet is answered with Return as soon as it has the keyboard.
    bool sheetHadKeyboard = false;
    watch.onShown = [this, &sheetHadKeyboard](QDialog* sheet) {
        sheetHadKeyboard = QTest::qWaitFor([sheet] { return QApplication::activeWindow() == sheet; }, 3000);
        m_input->key("Return");
    };
    m_input->key("BackSpace");
    m_input->key("5");
    QTRY_COMPARE_WITH_TIMEOUT(catNo->text(), QStringLiteral("125"), 3000);
    QTest::qWait(1500);
    QCOMPARE(watch.seen, QStringList());
    m_input->key("Tab");
    QTRY_COMPARE_WITH_TIMEOUT(watch.seen.size(), 1, 3000);
    QVERIFY(watch.seen[0].startsWith(QStringLiteral("Nummer ungültig!")));
    QTRY_VERIFY_WITH_TIMEOUT(!watch.showing(), 3000);
    QVERIFY(sheetHadKeyboard);
    QVERIFY(!watch.closedOne);
    QTest::qWait(300);
    QCOMPARE(watch.seen.size(), 1);
}

// "126" typed into the block number (class 3 has no such block), then Ctrl+A and Ctrl+C as the
// X server gives them: the number is copied and the teacher stays in the field without a sheet.
// It comes when she leaves the field.
void SentenceWindowKeysX11Test::copyingTypedNumberEndsNoTyping()
{
    auto* tabs = control<QTabWidget>("TabPanel1");
    auto* catNo = control<QLineEdit>("CatNoEditField");
    auto* subNo = control<QLineEdit>("SubNoEditField");
    const auto back = qScopeGuard([&] {
        catNo->clear();
        subNo->clear();
        tabs->setCurrentIndex(0);
    });
    tabs->setCurrentIndex(1);
    QTRY_VERIFY(catNo->isVisible());
    catNo->clear();
    subNo->setText(QStringLiteral("1"));
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    m_services->shown.clear();

    m_input->click(centreOf(catNo, catNo->rect()));
    QTRY_VERIFY(catNo->hasFocus());
    for (const char* digit : {"1", "2", "6"})
        m_input->key(digit);
    QTRY_COMPARE_WITH_TIMEOUT(catNo->text(), QStringLiteral("126"), 3000);
    m_input->key("a", Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(catNo->selectedText(), QStringLiteral("126"), 3000);
    m_input->key("c", Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QStringLiteral("126"), 3000);
    QCoreApplication::processEvents();
    QCOMPARE(m_services->shown.size(), 0);
    QVERIFY(catNo->hasFocus());
    QCOMPARE(catNo->text(), QStringLiteral("126"));

    m_input->key("Tab");
    QTRY_COMPARE_WITH_TIMEOUT(m_services->shown.size(), 1, 3000);
    QCOMPARE(m_services->shown.first().kind, QStringLiteral("oksheet"));
    QCOMPARE(m_services->shown.first().header, QStringLiteral("Nummer ungültig!"));
}

int main(int argc, char** argv)
{
    return g_session.runTests<SentenceWindowKeysX11Test>(argc, argv);
}

#include "tst_sentencewindow_keys_x11.moc"
