// Building the orienting table for a class with 500 criteria on a generated library: rows per
// second, and the longest stretch in which the build lets no events run (input waits that long).
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_orienting
#include "App.h"
#include "FakePlatformServices.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"
#include "SentenceWindow.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kCriteria = 500;
constexpr int kClass = 5;
} // namespace

class BenchOrienting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void buildTable();
    void rowsPerSecondAndLongestPause();

private:
    QTableWidget* table() const
    {
        return SentenceWindow::instance()->findChild<QTableWidget*>(QStringLiteral("OrientingListBox"));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<FakePlatformServices> m_services;
    std::unique_ptr<App> m_app;
};

void BenchOrienting::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    m_services = std::make_unique<FakePlatformServices>();
    m_app = std::make_unique<App>();
    m_app->pPrefs = std::make_unique<PreferencesClass>();
    m_app->pPrefs->SetLastClass(kClass);
    m_app->pSentenceDB = SentenceSchema::createDatabase(m_dir.filePath(QStringLiteral("bench.vqd")), true, true, true,
                                                        true, [](const QString& e) { QFAIL(qPrintable(e)); });
    QVERIFY(m_app->pSentenceDB);

    // Every criterion has the levels 1 to 3 (three blocks of three variants) for classes 3 to 6,
    // and another block for classes 7 to 10 that the class leaves out.
    QVERIFY(m_app->pSentenceDB->SQLExecute(QStringLiteral("BEGIN")));
    SentenceImport in(*m_app->pSentenceDB, [](const QString& e) { qWarning("%s", qPrintable(e)); });
    int nr = 0;
    for (int c = 1; c <= kCriteria; ++c) {
        const QString super = QStringLiteral("Oberkategorie %1").arg(c % 7);
        const QString category = QStringLiteral("Kategorie %1").arg(c / 10);
        const QString sub = QStringLiteral("Unterkategorie %1").arg(c);
        for (int level = 1; level <= 3; ++level)
            QVERIFY(in.InsertDBRec(super, category, sub, level, 3, 6, ++nr,
                                   QStringLiteral("Satz %1-%2 a\nSatz %1-%2 b\nSatz %1-%2 c").arg(c).arg(level),
                                   QString()));
        QVERIFY(in.InsertDBRec(super, category, sub, 1, 7, 10, ++nr, QStringLiteral("später"), QString()));
    }
    QVERIFY(m_app->pSentenceDB->SQLExecute(QStringLiteral("COMMIT")));

    SentenceWindow::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(SentenceWindow::instance()));
    SentenceWindow::instance()->findChild<QTabWidget*>(QStringLiteral("TabPanel1"))->setCurrentIndex(3);
    QCOMPARE(table()->rowCount(), kCriteria);
}

void BenchOrienting::cleanupTestCase()
{
    delete SentenceWindow::instance();
    m_app.reset();
    m_services.reset();
}

void BenchOrienting::buildTable()
{
    QBENCHMARK {
        SentenceWindow::instance()->InitOrientingListBox();
    }
    QCOMPARE(table()->rowCount(), kCriteria);
}

void BenchOrienting::rowsPerSecondAndLongestPause()
{
    QElapsedTimer sinceEvents;
    qint64 longestPause = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const auto connection = connect(dispatcher, &QAbstractEventDispatcher::awake, this, [&] {
        longestPause = std::max(longestPause, sinceEvents.restart());
    });
    constexpr int kBuilds = 5;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < kBuilds; ++i) {
        sinceEvents.start();
        SentenceWindow::instance()->InitOrientingListBox();
        longestPause = std::max(longestPause, sinceEvents.elapsed());
    }
    const qint64 ms = std::max<qint64>(1, total.elapsed());
    disconnect(connection);
    qInfo("orienting table: %d rows x %d builds in %lld ms = %.0f rows/s; longest stretch without events %lld ms",
          kCriteria, kBuilds, ms, kCriteria * kBuilds * 1000.0 / double(ms), longestPause);
    QCOMPARE(table()->rowCount(), kCriteria);
}

QTEST_MAIN(BenchOrienting)
#include "bench_orienting.moc"
