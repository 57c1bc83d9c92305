// The orienting table and its draft on libraries 1, 5, 20 and 50 times the sample, side by side:
// the time to build the table for class 3, the longest stretch in which the build lets no events
// run (input waits that long), and the time for the draft with every row rated.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench/bench_orienting
#include "App.h"
#include "FakePlatformServices.h"
#include "PreferencesClass.h"
#include "ScaledLibrary.h"
#include "SentenceWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The class measured at every scale: main stores it as the last class in the settings before the
// window is first made, and measure loads its categories before each build.
constexpr int kClass = 3;

QTableWidget* table()
{
    return SentenceWindow::instance()->findChild<QTableWidget*>(QStringLiteral("OrientingListBox"));
}

// One scale's results: rows is the table's row count after the last of the five builds, and
// draftChars is the length of the last draft made.
struct Figures
{
    int rows = 0;
    double buildMs = 0;
    double longestPauseMs = 0;
    double draftMs = 0;
    qsizetype draftChars = 0;
};

Figures measure(App& app)
{
    Figures f;
    app.GetCategories(QString::number(kClass));
    // Longest gap between two wake-ups of the event dispatcher during the builds. Each wake-up
    // restarts sinceEvents, so a build of 120 ms with wake-ups at 30 and 100 ms gives gaps of 30,
    // 70 and 20 ms, and 70 is kept.
    qint64 longest = 0;
    QElapsedTimer sinceEvents;
    const auto connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                             [&] { longest = std::max(longest, sinceEvents.restart()); });
    // The build time is the median of five builds, but the pause is the worst over all five.
    f.buildMs = bench::medianMs(5, [&] {
        sinceEvents.start();
        SentenceWindow::instance()->InitOrientingListBox();
        longest = std::max(longest, sinceEvents.elapsed());
    });
    // Disconnected before returning, since the handler holds references to this call's locals and
    // the dispatcher outlives them.
    QObject::disconnect(connection);
    f.longestPauseMs = double(longest);
    f.rows = table()->rowCount();
    // Every row rated with its lowest level.
    for (int row = 0; row < table()->rowCount(); ++row)
        table()->item(row, 2)->setText(table()->item(row, 3)->text());
    f.draftMs =
        bench::medianMs(5, [&] { f.draftChars = SentenceWindow::instance()->doOrientingListSentences().size(); });
    return f;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    FakePlatformServices services;
    App app;
    app.pPrefs = std::make_unique<PreferencesClass>();
    app.pPrefs->SetLastClass(kClass);

    std::vector<Figures> all;
    // Each scale gets its own library file, and the new database replaces the previous one in app.
    // The window is shown only for the first scale and reused for the rest.
    for (int copies : bench::scales()) {
        const QString path = dir.filePath(QStringLiteral("library_%1.vqd").arg(copies));
        if (!bench::buildScaledLibrary(path, copies, QStringLiteral(KV_DATA_DIR)))
            qFatal("cannot build the library");
        auto db = std::make_unique<SentenceDatabase>();
        db->setDatabaseFile(path);
        if (!db->Connect())
            qFatal("cannot open the library");
        app.pSentenceDB = std::move(db);
        if (!SentenceWindow::instance()->isVisible()) {
            SentenceWindow::instance()->show();
            if (!QTest::qWaitForWindowExposed(SentenceWindow::instance()))
                qFatal("the window is not shown");
            SentenceWindow::instance()->findChild<QTabWidget*>(QStringLiteral("TabPanel1"))->setCurrentIndex(3);
        }
        all.push_back(measure(app));
    }
    bench::printHeader("orienting draft, class 3 (median ms)");
    bench::printFigure(
        all, "table rows", [](const Figures& f) { return double(f.rows); }, "");
    bench::printFigure(
        all, "table build", [](const Figures& f) { return f.buildMs; }, "ms");
    bench::printFigure(
        all, "longest stretch without events in a build", [](const Figures& f) { return f.longestPauseMs; }, "ms");
    bench::printFigure(
        all, "draft, every row rated", [](const Figures& f) { return f.draftMs; }, "ms");
    bench::printFigure(
        all, "draft length", [](const Figures& f) { return double(f.draftChars); }, "chars");
    // The singleton window is deleted here, while the application object still exists.
    delete SentenceWindow::instance();
    return 0;
}
