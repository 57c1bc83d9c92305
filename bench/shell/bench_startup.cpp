// Start-up to the first shown window, next to a bare Qt window in the same run: the ratio of the
// two figures is what to watch, as the machine's own speed cancels out.
#include "App.h"
#include "Menu.h"
#include "SentenceWindow.h"
#include "SentenceWindowLink.h"

#include <QFile>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class BenchStartup : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void bareWindow();
    void programStartup();

  private:
    QTemporaryDir m_home;
};

void BenchStartup::initTestCase() {
    // Settings of our own that name the sample library, so no chooser and no target question.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    QStandardPaths::setTestModeEnabled(true);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QVERIFY(QDir().mkpath(config));
    const QString sample = QStringLiteral(KV_BINARY_DIR "/Formulierungshilfen.vqd");
    if (!QFile::exists(sample))
        QSKIP("The sample library is made by the build (target sample_database).");
    QFile prefs(config + "/de.ostrelin.kv10.prf");
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write("Version=10.0.3\nSentencesDBName=" + sample.toUtf8() + "\n");
}

void BenchStartup::bareWindow() {
    QBENCHMARK {
        QMainWindow window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
}

void BenchStartup::programStartup() {
    QBENCHMARK {
        App app;
        app.setExitFunction([](int) {});
        App::setSentenceWindowAccessor([]() -> SentenceWindowLink* { return SentenceWindow::instance(); });
        app.Event_Open();
        QVERIFY(!app.hasQuit());
        QWidget* window = SentenceWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The next round starts from nothing again: the window and the menu bar's actions go.
        delete window;
        Menu::release();
        App::setSentenceWindowAccessor({});
    }
}

QTEST_MAIN(BenchStartup)
#include "bench_startup.moc"
