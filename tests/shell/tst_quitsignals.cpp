// SIGTERM, SIGINT and SIGHUP take the quit path of "Beenden": windows are asked, the settings
// written. A signal under "Bitte warten" waits for the work; the handler leaves errno as it was.
#include "App.h"
#include "FakePlatformServices.h"
#include "PreferencesClass.h"
#include "PreferencesFile.h"
#include "QuitSignals.h"
#include "WaitMessagesWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
// A window with unsaved work whose teacher answers "Abbrechen".
class RefusingWindow final : public QMainWindow
{
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};
} // namespace

class TestQuitSignals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void signalQuits_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalQuits()
    {
        QFETCH(int, signalNumber);
        FakePlatformServices fake;
        const QString prefsFile = QDir(PreferencesFile::folder()).filePath(PreferencesFile::currentFileName());
        QFile::remove(prefsFile);
        App app;
        app.pPrefs = std::make_unique<PreferencesClass>();
        int exitCode = -1;
        app.setExitFunction([&exitCode](int code) { exitCode = code; });
        QuitSignals::install(app);

        RefusingWindow window;
        window.show();
        std::raise(signalNumber);
        QTest::qWait(50);
        QVERIFY(!app.hasQuit());
        QVERIFY(window.isVisible());

        window.hide();
        std::raise(signalNumber);
        QTRY_VERIFY(app.hasQuit());
        QCOMPARE(exitCode, 0);
        QVERIFY(QFile::exists(prefsFile));
    }

    // The wait window refuses to close: a quit then would be cancelled and the signal lost.
    void signalUnderWaitWindowQuitsWhenWorkIsDone()
    {
        FakePlatformServices fake;
        App app;
        app.pPrefs = std::make_unique<PreferencesClass>();
        // The program's own event loop, which waits for input between events (QTest's waits never do).
        QEventLoop loop;
        int exitCode = -1;
        app.setExitFunction([&](int code) {
            exitCode = code;
            loop.quit();
        });
        QuitSignals::install(app);

        QMainWindow window;
        window.show();
        WaitMessagesWindow* wait = WaitMessagesWindow::instance(&window);
        wait->show();
        std::raise(SIGTERM);
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(!app.hasQuit());
        QVERIFY(window.isVisible());

        // The work is done.
        wait->hide();
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(app.hasQuit());
        QCOMPARE(exitCode, 0);
        QVERIFY(!window.isVisible());
    }

    // Interrupted code may read errno right after the handler: even a handler whose write fails
    // (the pipe full of unread signals) leaves it as it was.
    void handlerKeepsErrno()
    {
        App app;
        QuitSignals* quitSignals = QuitSignals::install(app);
        auto* notifier = quitSignals->findChild<QSocketNotifier*>();
        QVERIFY(notifier);
        bool kept = true;
        for (int i = 0; i < 5000 && kept; ++i) {
            errno = EDOM;
            std::raise(SIGTERM);
            kept = errno == EDOM;
        }
        // Read before any event loop runs: so many signals would end this test program.
        char buffer[4096];
        while (::read(notifier->socket(), buffer, sizeof buffer) > 0) {
        }
        QVERIFY(kept);
    }
};

QTEST_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
