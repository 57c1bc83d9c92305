// The target link on a real X server: a private Xvfb with a window manager, a small target program
// with a text field, detection of that program as the target, and a transfer that arrives in it.
#include "App.h"
#include "FakePlatformServices.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"
#include "SentenceWindow.h"
#include "TransferButton.h"
#include "XSession.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

const QString kText = QStringLiteral("Jürgen ist fleißig – „sehr gut“.");
const QString kTargetName = QStringLiteral("kv_e2e_target");

// A 32-bit property of a window (windows, numbers), as Xlib hands them out: as longs.
std::vector<unsigned long> longProperty(Display* display, Window window, Atom name, Atom type) {
    std::vector<unsigned long> values;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

XSession g_session;

// The top-level window of the given process, as the window manager lists it.
Window clientWindowOfProcess(Display* display, long pid) {
    const Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (unsigned long w : longProperty(display, DefaultRootWindow(display), clients, XA_WINDOW)) {
        const auto windowPid = longProperty(display, w, pidAtom, XA_CARDINAL);
        if (!windowPid.empty() && static_cast<long>(windowPid.front()) == pid)
            return w;
    }
    return 0;
}

// Asks the window manager to bring the window to the front, as a pager or task bar does.
void activateWindow(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
}

// An executable shell script.
bool writeScript(const QString& path, const QString& body) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body.toLocal8Bit()) < 0)
        return false;
    file.close();
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TstTargetE2E : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void detectedTargetReceivesTransfer();
    void chosenLauncherReachesItsProgram();
    void launcherChainReachesWrappedProgram();
    void sentenceWindowClickAndDrag();
    void vanishedTargetLeavesTextOnClipboard();

  private:
    void activateOwnWindow();
    QString writeLauncher();

    QTemporaryDir m_dir;
    std::unique_ptr<FakePlatformServices> m_services;
    std::unique_ptr<App> m_app;
    std::unique_ptr<QLineEdit> m_ownWindow;
    QProcess m_target;
};

void TstTargetE2E::initTestCase() {
    if (!g_session.installed())
        QSKIP("Xvfb is not installed");
    QVERIFY2(g_session.running(), qPrintable(g_session.problem()));
    QVERIFY2(g_session.windowManagerUp(), "matchbox-window-manager did not start");
    QVERIFY(m_dir.isValid());

    m_services = std::make_unique<FakePlatformServices>();
    m_app = std::make_unique<App>();
    m_app->pPrefs = std::make_unique<PreferencesClass>();

    m_ownWindow = std::make_unique<QLineEdit>();
    m_ownWindow->setWindowTitle(QStringLiteral("Satzpult"));
    m_ownWindow->show();
    activateOwnWindow();
}

void TstTargetE2E::cleanupTestCase() {
    if (m_target.state() != QProcess::NotRunning) {
        m_target.terminate();
        if (!m_target.waitForFinished(5000))
            m_target.kill();
        m_target.waitForFinished(5000);
    }
    m_ownWindow.reset();
    m_app.reset();
    m_services.reset();
}

void TstTargetE2E::activateOwnWindow() {
    m_ownWindow->raise();
    m_ownWindow->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::applicationState() == Qt::ApplicationActive &&
                                 QApplication::activeWindow() == m_ownWindow.get(),
                             10000);
}

void TstTargetE2E::detectedTargetReceivesTransfer() {
    const QString out = m_dir.filePath(QStringLiteral("zeugnis.txt"));
    // Started as a desktop starts many word processors: through a launcher script.
    const QString launcher = writeLauncher();
    QVERIFY(!launcher.isEmpty());
    m_target.setProgram(launcher);
    m_target.setArguments({out});
    m_target.start();
    QVERIFY2(m_target.waitForStarted(10000), qPrintable(m_target.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out + QStringLiteral(".ready")), 15000);

    // The target came to the front, so we went into the background: it is the target now.
    QTRY_COMPARE_WITH_TIMEOUT(m_app->pPrefs->GetTargetProcessName(), kTargetName, 10000);
    QCOMPARE(m_app->pPrefs->GetTargetProcessCreator(), QStringLiteral("KvE2eTarget"));
    QVERIFY(!m_app->pPrefs->GetLinkLocked());

    // The teacher comes back and transfers; the text must arrive exactly, umlauts and quotes too.
    activateOwnWindow();
    QCOMPARE(m_app->TransferSentence(kText), 0);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(out), kText, 15000);
    QCOMPARE(QGuiApplication::clipboard()->text(), kText);
    QVERIFY2(m_services->shown.isEmpty(), qPrintable(m_services->texts().join(u'\n')));
    QCOMPARE(m_services->beeps, 0);
    // Our own transfer fronting the target changes nothing about the target.
    QTest::qWait(300);
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), kTargetName);
}

QString TstTargetE2E::writeLauncher() {
    const QString path = m_dir.filePath(QStringLiteral("zeugnisprogramm"));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("#!/bin/sh\n# Starts the report editor.\nexec \"%1\" \"$@\"\n")
                   .arg(QStringLiteral(KV_E2E_TARGET))
                   .toLocal8Bit());
    file.close();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// The teacher picks the launcher (or a link to it) in the chooser: the transfer reaches the
// windows of the program it starts. A name in other letter case reaches them too.
void TstTargetE2E::chosenLauncherReachesItsProgram() {
    if (m_target.state() == QProcess::NotRunning)
        QSKIP("needs the target of the previous test");
    const QString out = m_dir.filePath(QStringLiteral("zeugnis.txt"));
    const QString launcher = writeLauncher();
    const QString link = m_dir.filePath(QStringLiteral("zeugnisse-schreiben"));
    QVERIFY(QFile::link(launcher, link));
    const auto restore = qScopeGuard([this] {
        m_app->pPrefs->SetTargetProcessname(kTargetName);
        m_app->pPrefs->SetTargetProcessCreator(QStringLiteral("KvE2eTarget"));
        m_app->pPrefs->SetLinkLocked(false);
    });

    QString expected = readAll(out);
    for (const QString& chosen : {launcher, link}) {
        m_services->openFileAnswers.enqueue(chosen);
        QVERIFY(m_app->SelectTargetApp());
        QCOMPARE(m_app->pPrefs->GetTargetProcessName(), kTargetName);
        activateOwnWindow();
        const QString text = QStringLiteral(" über %1").arg(QFileInfo(chosen).fileName());
        QCOMPARE(m_app->TransferSentence(text), 0);
        expected += text;
        QTRY_COMPARE_WITH_TIMEOUT(readAll(out), expected, 15000);
    }

    // The window's class, written otherwise, with no process name to help.
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("KVE2ETARGET"));
    m_app->pPrefs->SetTargetProcessCreator(QString());
    activateOwnWindow();
    QCOMPARE(m_app->TransferSentence(QStringLiteral(" groß")), 0);
    expected += QStringLiteral(" groß");
    QTRY_COMPARE_WITH_TIMEOUT(readAll(out), expected, 15000);
    QVERIFY2(std::none_of(m_services->shown.begin(), m_services->shown.end(),
                          [](const FakePlatformServices::Shown& shown) { return shown.kind == u"ok"; }),
             qPrintable(m_services->texts().join(u'\n')));
}

// A launcher that starts a launcher, which starts the real program under a wrapper's name through
// a variable (as lowriter, soffice and soffice.bin do): the chosen launcher stands for the middle
// one's name, and every transfer reaches the wrapped program's window, not the other target's.
void TstTargetE2E::launcherChainReachesWrappedProgram() {
    if (m_target.state() == QProcess::NotRunning)
        QSKIP("needs the target of the previous test");
    const QString out = m_dir.filePath(QStringLiteral("zeugnis.txt"));
    const QString before = readAll(out);
    const QString wrappedOut = m_dir.filePath(QStringLiteral("kette.txt"));
    const QString program = m_dir.filePath(QStringLiteral("kvziel.bin"));
    QVERIFY(QFile::copy(QStringLiteral(KV_E2E_TARGET), program));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    const QString middle = m_dir.filePath(QStringLiteral("kvziel"));
    QVERIFY(writeScript(middle, QStringLiteral("#!/bin/sh\nprogram=\"$(dirname \"$0\")/kvziel.bin\"\n"
                                               "exec \"$program\" \"$@\"\n")));
    const QString chosen = m_dir.filePath(QStringLiteral("zeugnis-kette"));
    QVERIFY(writeScript(chosen, QStringLiteral("#!/bin/sh\nexec %1 \"$@\"\n").arg(middle)));

    QProcess wrapped;
    wrapped.setProgram(chosen);
    wrapped.setArguments({wrappedOut});
    wrapped.start();
    QVERIFY2(wrapped.waitForStarted(10000), qPrintable(wrapped.errorString()));
    const auto stop = qScopeGuard([this, &wrapped] {
        wrapped.terminate();
        if (!wrapped.waitForFinished(5000))
            wrapped.kill();
        wrapped.waitForFinished(5000);
        m_app->pPrefs->SetTargetProcessname(kTargetName);
        m_app->pPrefs->SetTargetProcessCreator(QStringLiteral("KvE2eTarget"));
        m_app->pPrefs->SetLinkLocked(false);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(wrappedOut + QStringLiteral(".ready")), 15000);

    activateOwnWindow();
    m_services->openFileAnswers.enqueue(chosen);
    QVERIFY(m_app->SelectTargetApp());
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), QStringLiteral("kvziel"));
    QString expected;
    for (int i = 1; i <= 3; ++i) {
        activateOwnWindow();
        const QString text = QStringLiteral(" Übergabe %1").arg(i);
        QCOMPARE(m_app->TransferSentence(text), 0);
        expected += text;
        QTRY_COMPARE_WITH_TIMEOUT(readAll(wrappedOut), expected, 15000);
    }
    QCOMPARE(readAll(out), before);
    QVERIFY2(std::none_of(m_services->shown.begin(), m_services->shown.end(),
                          [](const FakePlatformServices::Shown& shown) { return shown.kind == u"ok"; }),
             qPrintable(m_services->texts().join(u'\n')));
}

// The sentence window on the real desktop: a sentence picked from the list and "Übernehmen"
// clicked with the real pointer arrives in the target, formed for the pupil; holding the button
// drags the text instead, here into a field of the window itself, and transfers nothing.
void TstTargetE2E::sentenceWindowClickAndDrag() {
    if (m_target.state() == QProcess::NotRunning)
        QSKIP("needs the target of the previous test");
    const QString out = m_dir.filePath(QStringLiteral("zeugnis.txt"));
    const QString before = readAll(out);

    m_app->pSentenceDB =
        SentenceSchema::createDatabase(m_dir.filePath(QStringLiteral("saetze.vqd")), true, true, true, true,
                                       [](const QString& e) { QFAIL(qPrintable(e)); });
    QVERIFY(m_app->pSentenceDB);
    SentenceImport import(*m_app->pSentenceDB, [](const QString& e) { qWarning("%s", qPrintable(e)); });
    QVERIFY(import.InsertDBRec(QStringLiteral("Arbeitsverhalten"), QStringLiteral("Mitarbeit"),
                               QStringLiteral("Beteiligung"), 1, 1, 10, 1,
                               QStringLiteral("#Er/Sie# arbeitet „gut“ mit, _."), QString()));
    App::setSentenceWindowAccessor(
        [] { return static_cast<SentenceWindowLink*>(SentenceWindow::instance()); });
    const auto closeWindow = qScopeGuard([] {
        App::setSentenceWindowAccessor({});
        delete SentenceWindow::instance();
    });
    SentenceWindow* window = SentenceWindow::instance();
    window->findChild<QLineEdit*>(QStringLiteral("PrenameEditField"))->setText(QStringLiteral("Jürgen"));
    window->findChild<QComboBox*>(QStringLiteral("SexPopupMenu"))->setCurrentIndex(0);
    auto* list = window->findChild<QListWidget*>(QStringLiteral("SentenceListBox"));
    QVERIFY(list && list->count() > 0);
    list->setCurrentRow(0);
    const QString formed = QStringLiteral("Er arbeitet „gut“ mit, Jürgen.");
    QCOMPARE(window->findChild<QPlainTextEdit*>(QStringLiteral("SentenceFromListField"))->toPlainText(),
             formed);

    const auto activate = [window] {
        window->show();
        window->raise();
        window->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == window, 10000);
    };
    activate();
    auto* button = window->findChild<TransferButton*>(QStringLiteral("TransferNumListButton"));
    QVERIFY(button);
    Display* display = XOpenDisplay(g_session.display().toLocal8Bit().constData());
    QVERIFY(display);
    const auto closeDisplay = qScopeGuard([display] { XCloseDisplay(display); });
    const auto moveTo = [display](QPoint p) {
        XTestFakeMotionEvent(display, -1, p.x(), p.y(), 0);
        XFlush(display);
    };
    const auto mouseButton = [display](bool down) {
        XTestFakeButtonEvent(display, 1, down ? True : False, 0);
        XFlush(display);
    };

    // A click.
    moveTo(button->mapToGlobal(button->rect().center()));
    QTest::qWait(100);
    mouseButton(true);
    mouseButton(false);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(out), before + formed, 15000);
    QCOMPARE(QGuiApplication::clipboard()->text(), formed);
    QTest::qWait(300);
    QCOMPARE(readAll(out), before + formed); // once, not twice

    // A press held past the blink drags; it is dropped into the number page's sentence field.
    activate();
    window->findChild<QTabWidget*>(QStringLiteral("TabPanel1"))->setCurrentIndex(1);
    auto* field = window->findChild<QPlainTextEdit*>(QStringLiteral("SentenceEditField"));
    field->setPlainText(QStringLiteral("_ liest „gern“."));
    QTest::qWait(100);
    const QPoint from = button->mapToGlobal(button->rect().center());
    const QPoint to = field->viewport()->mapToGlobal(field->viewport()->rect().center());
    moveTo(from);
    QTest::qWait(100);
    // The drag runs its own event loop: the pointer's way is scheduled before the press.
    QObject steps;
    for (int i = 1; i <= 10; ++i)
        QTimer::singleShot(800 + 40 * i, &steps, [=] { moveTo(from + (to - from) * i / 10); });
    QTimer::singleShot(1400, &steps, [=] { mouseButton(false); });
    mouseButton(true);
    QTRY_VERIFY_WITH_TIMEOUT(field->toPlainText().contains(QStringLiteral("Jürgen liest „gern“.")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!button->isPressActive(), 5000);
    QTest::qWait(300);
    QCOMPARE(readAll(out), before + formed);
    QCOMPARE(QGuiApplication::clipboard()->text(), formed);

    // Dropped into the target program's window: the program asks for the text only after the drop,
    // and it arrives once, with nothing transferred besides.
    window->findChild<QTabWidget*>(QStringLiteral("TabPanel1"))->setCurrentIndex(0);
    activate();
    const Window targetWindow = clientWindowOfProcess(display, static_cast<long>(m_target.processId()));
    QVERIFY(targetWindow);
    moveTo(from);
    QTest::qWait(100);
    // Under this window manager every window fills the screen: the teacher brings the target to
    // the front while holding the button, then lets go over its text field.
    QTimer::singleShot(800, &steps, [=] { activateWindow(display, targetWindow); });
    QTimer::singleShot(1100, &steps, [=, &steps] {
        int x = 0;
        int y = 0;
        Window child = 0;
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, targetWindow, &attributes);
        XTranslateCoordinates(display, targetWindow, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        const QPoint drop(x + attributes.width - 30, y + attributes.height - 30);
        for (int i = 1; i <= 10; ++i)
            QTimer::singleShot(40 * i, &steps, [=] { moveTo(from + (drop - from) * i / 10); });
    });
    QTimer::singleShot(1900, &steps, [=] { mouseButton(false); });
    mouseButton(true);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(out), before + formed + formed, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!button->isPressActive(), 5000);
    QTest::qWait(500);
    QCOMPARE(readAll(out), before + formed + formed);
    QCOMPARE(QGuiApplication::clipboard()->text(), formed);
    // Served drags do not pile up: Qt lets them go once the drop is over.
    QTRY_VERIFY_WITH_TIMEOUT(button->findChildren<QDrag*>().isEmpty(), 5000);
}

void TstTargetE2E::vanishedTargetLeavesTextOnClipboard() {
    if (m_target.state() == QProcess::NotRunning)
        QSKIP("needs the target of the previous test");
    m_target.terminate();
    QVERIFY(m_target.waitForFinished(10000));
    activateOwnWindow();
    m_services->shown.clear();

    QCOMPARE(m_app->TransferSentence(QStringLiteral("Nachtrag")), 0);

    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Nachtrag"));
    QCOMPARE(m_services->beeps, 1);
    QCOMPARE(m_services->shown.size(), 1);
    QCOMPARE(m_services->shown.constFirst().header, QStringLiteral("Text in der Zwischenablage"));
    QVERIFY(m_services->shown.constFirst().text.contains(kTargetName));
}

int main(int argc, char** argv) {
    // The target bridge would otherwise take the desktop outside for Wayland and reach fewer programs.
    qunsetenv("XDG_SESSION_TYPE");
    return g_session.runTests<TstTargetE2E>(argc, argv, QSize(1024, 768));
}

#include "tst_target_e2e.moc"
