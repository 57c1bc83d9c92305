// The message boxes on a real X server with openbox, which gives the keyboard to whatever window
// is clicked: a box that is up keeps answering Return and Escape after its blocked window is clicked.
// The first box of the program comes up centred on its window and sized for its text, as later ones.
#include "PlatformServices.h"
#include "XSession.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <xcb/xcb.h>

#include <X11/Xlib.h>

namespace {
XSession g_session;

// Counts the button releases the X server hands the program, before Qt has done anything with them.
// Qt takes the mouse through XInput 2, whose events come as generic events.
class ButtonReleaseCounter final : public QAbstractNativeEventFilter
{
public:
    ButtonReleaseCounter() { qApp->installNativeEventFilter(this); }
    ~ButtonReleaseCounter() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        if (kind == XCB_BUTTON_RELEASE ||
            (kind == XCB_GE_GENERIC &&
             reinterpret_cast<const xcb_ge_generic_event_t*>(event)->event_type == kXIButtonRelease))
            ++releases;
        return false;
    }
    int releases = 0;

private:
    static constexpr int kXIButtonRelease = 5;
};

enum class Box { DialogOnWindow, DialogOnApplication, Plain, Ok, Sheet };
} // namespace

class MessageBoxX11Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs first: it needs the first box the program shows.
    void firstBoxStandsLikeLaterOnes();
    void boxTakesKeyboardBackFromBlockedWindow_data();
    void boxTakesKeyboardBackFromBlockedWindow();

private:
    // XTEST takes the screen's pixels; Qt hands out scaled ones.
    QPoint screenPoint(const QWidget* widget, QPoint local) const
    {
        return widget->mapToGlobal(local) * widget->devicePixelRatioF();
    }

    std::unique_ptr<XInput> m_input;
    std::unique_ptr<QMainWindow> m_window;
};

void MessageBoxX11Test::initTestCase()
{
    KV_OPEN_X_INPUT(g_session, m_input);
    m_window = std::make_unique<QMainWindow>();
    m_window->setWindowTitle(QStringLiteral("Schüler"));
    m_window->setCentralWidget(new QLineEdit);
    m_window->setGeometry(100, 100, 800, 600);
    m_window->show();
    // openbox may still be starting and leave the window unfocused: then it is asked to focus it.
    if (!QTest::qWaitForWindowActive(m_window.get(), 2000))
        g_session.activate(m_window->winId());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void MessageBoxX11Test::cleanupTestCase()
{
    m_window.reset();
    m_input.reset();
}

struct ShownBox
{
    QRect frame; // on the screen, once the window manager has placed it
    int explanationLines = 0;
};

// A box with a long explanation, as shown on parent, then dismissed.
static ShownBox showLongBox(QWidget* parent)
{
    ShownBox shown;
    QTimer steps;
    steps.setInterval(20);
    QDeadlineTimer giveUp(8000);
    QDeadlineTimer settle;
    QDeadlineTimer stable;
    QRect lastFrame;
    bool exposed = false;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (giveUp.hasExpired()) {
            modal->close();
            return;
        }
        if (!exposed) {
            if (modal->isVisible() && modal->windowHandle() && modal->windowHandle()->isExposed()) {
                exposed = true;
                settle = QDeadlineTimer(600);
            }
            return;
        }
        // Placed once the window manager has framed the box and left it there for a moment; a busy
        // machine may take a while.
        const QRect frame = g_session.frameOf(modal->winId());
        const bool framed = frame.contains(modal->geometry()) && frame.size() != modal->size();
        if (!framed || frame != lastFrame) {
            lastFrame = framed ? frame : QRect();
            stable = QDeadlineTimer(200);
            return;
        }
        if (settle.hasExpired() && stable.hasExpired()) {
            shown.frame = frame;
            if (const auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
                shown.explanationLines = label->height() / label->fontMetrics().lineSpacing();
            modal->close();
        }
    });
    steps.start();
    PlatformServices::current().messageDialog(
        QStringLiteral("Schüler nicht gesichert"),
        QStringLiteral("Der Datenträger oder die Datei „Anna Muster.kvk“ ist nicht mehr vorhanden (zuletzt im "
                       "Ordner „/media/stick/Klasse 4b“). Wählen Sie, wo das Schülerdokument gesichert werden soll."),
        QStringLiteral("Sichern unter..."), QString(), QStringLiteral("Abbrechen"), parent);
    return shown;
}

void MessageBoxX11Test::firstBoxStandsLikeLaterOnes()
{
    m_window->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), m_window->windowHandle());
    const ShownBox first = showLongBox(m_window.get());
    const ShownBox second = showLongBox(m_window.get());
    QVERIFY(!first.frame.isNull());
    QVERIFY(!second.frame.isNull());
    const auto text = [](const ShownBox& b) {
        const QRect& r = b.frame;
        return QStringLiteral("%1,%2 %3x%4 (%5 lines)")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(b.explanationLines);
    };
    const QRect window = g_session.frameOf(m_window->winId());
    const QString seen = QStringLiteral("first %1, second %2, window %3,%4 %5x%6")
                             .arg(text(first), text(second))
                             .arg(window.x())
                             .arg(window.y())
                             .arg(window.width())
                             .arg(window.height());
    // Centred on its window, the first time as later; its explanation runs in long lines (four
    // here), not squeezed to the width of its heading (seven).
    for (const ShownBox& box : {first, second}) {
        QVERIFY2(qAbs(box.frame.center().x() - window.center().x()) <= 4, qPrintable(seen));
        QVERIFY2(qAbs(box.frame.center().y() - window.center().y()) <= 4, qPrintable(seen));
        QVERIFY2(box.explanationLines >= 1 && box.explanationLines <= 4, qPrintable(seen));
    }
    QVERIFY2(qAbs(first.frame.width() - second.frame.width()) <= 2, qPrintable(seen));
    QVERIFY2(qAbs(first.frame.height() - second.frame.height()) <= 2, qPrintable(seen));
}

void MessageBoxX11Test::boxTakesKeyboardBackFromBlockedWindow_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("answer"); // the dialog's answer; the other boxes only close

    QTest::newRow("dialog on its window, Return") << Box::DialogOnWindow << QByteArray("Return") << 1;
    QTest::newRow("dialog on its window, Escape") << Box::DialogOnWindow << QByteArray("Escape") << -1;
    QTest::newRow("dialog over the program, Return") << Box::DialogOnApplication << QByteArray("Return") << 1;
    QTest::newRow("dialog over the program, Escape") << Box::DialogOnApplication << QByteArray("Escape") << -1;
    QTest::newRow("plain box, Return") << Box::Plain << QByteArray("Return") << 0;
    QTest::newRow("OK box, Escape") << Box::Ok << QByteArray("Escape") << 0;
    QTest::newRow("OK sheet on its window, Return") << Box::Sheet << QByteArray("Return") << 0;
}

// The box comes up over the active window; the teacher clicks that window beside the box, then
// answers by key.
void MessageBoxX11Test::boxTakesKeyboardBackFromBlockedWindow()
{
    QFETCH(Box, box);
    QFETCH(QByteArray, key);
    QFETCH(int, answer);

    m_window->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), m_window->windowHandle());

    bool boxUp = false;
    bool clickArrived = false;
    bool stuck = false;
    auto counter = std::make_unique<ButtonReleaseCounter>();
    // The steps run inside the box's own loop; a box that never answers is closed after a while,
    // so the test fails rather than hangs.
    QTimer steps;
    steps.setInterval(20);
    QDeadlineTimer giveUp(8000);
    int phase = 0;
    QDeadlineTimer settle;
    connect(&steps, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (giveUp.hasExpired()) {
            stuck = true;
            steps.stop();
            modal->close();
            return;
        }
        switch (phase) {
        case 0: // the box is up and has the keyboard
            if (modal->isVisible() && QGuiApplication::focusWindow() == modal->windowHandle()) {
                boxUp = true;
                m_input->click(screenPoint(m_window.get(), QPoint(20, m_window->height() - 20)));
                phase = 1;
            }
            break;
        case 1: // the click reached the program; the window manager has moved the focus
            if (counter->releases > 0) {
                clickArrived = true;
                settle = QDeadlineTimer(500);
                phase = 2;
            }
            break;
        case 2:
            if (settle.hasExpired()) {
                m_input->key(key.constData());
                giveUp = QDeadlineTimer(3000);
                phase = 3;
            }
            break;
        }
    });
    steps.start();

    PlatformServices& services = PlatformServices::current();
    int answered = 0;
    switch (box) {
    case Box::DialogOnWindow:
        answered = services.messageDialog(QStringLiteral("Sichern?"), QString(), QStringLiteral("Sichern"), QString(),
                                          QStringLiteral("Abbrechen"), m_window.get());
        break;
    case Box::DialogOnApplication:
        answered = services.messageDialog(QStringLiteral("Sichern?"), QString(), QStringLiteral("Sichern"), QString(),
                                          QStringLiteral("Abbrechen"), nullptr);
        break;
    case Box::Plain:
        services.messageBox(QStringLiteral("Nummer ungültig!"));
        break;
    case Box::Ok:
        services.okDialog(QStringLiteral("Gesichert"), QStringLiteral("Der Schüler ist gesichert."), QString(), false);
        break;
    case Box::Sheet: {
        // The program's own sheet lives above this layer: a window-modal box stands in for it.
        const PlatformServices::ShellWindows before = PlatformServices::shellWindows();
        const auto restore = qScopeGuard([&before] { PlatformServices::setShellWindows(before); });
        PlatformServices::setShellWindows(
            {[](const QString& header, const QString& text, const QString&, bool sheet, QWidget* owner) {
                 QMessageBox box(QMessageBox::NoIcon, header, text, QMessageBox::Ok, owner);
                 box.setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
                 box.exec();
             },
             nullptr, nullptr});
        services.okDialog(QStringLiteral("Gesichert"), QStringLiteral("Der Schüler ist gesichert."), QString(), true);
        break;
    }
    }
    steps.stop();
    QVERIFY(boxUp);
    QVERIFY(clickArrived);
    QVERIFY2(!stuck, "the box did not answer the key");
    QCOMPARE(answered, answer);
}

int main(int argc, char** argv)
{
    return g_session.runTests<MessageBoxX11Test>(argc, argv, QSize(1280, 1024), XSession::WindowManager::Openbox);
}

#include "tst_messagebox_x11.moc"
