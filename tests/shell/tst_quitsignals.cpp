// SIGTERM and SIGINT take the quit path of "Beenden": windows are asked, the settings written.
#include "App.h"
#include "FakePlatformServices.h"
#include "PreferencesClass.h"
#include "PreferencesFile.h"
#include "QuitSignals.h"

#include <QCloseEvent>
#include <QDir>
#include <QMainWindow>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>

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
};

QTEST_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
