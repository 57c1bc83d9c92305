// Key-to-repaint latency in a rating window while its recovery copy is kept current, on a fast disk
// and on a slow one (every fsync 60 ms, through the preloaded SlowFsync library): a typist thread
// hands a key to the first-name field every 50 ms, whatever the window is doing, and each key's
// time runs until the field has painted it. Median, 99th percentile and worst over the keys.
// Run: ./bench/bench_typing [KEYS]   (runs itself twice, offscreen, once with the slow disk)
#include "App.h"
#include "FakePlatformServices.h"
#include "HeadRatingWindow.h"
#include "PreferencesClass.h"
#include "ScaledLibrary.h"
#include "SentenceDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
constexpr int kKeyIntervalMs = 50;

// Watches the field: which keys it has taken, and when it painted after them.
class PaintWatch final : public QObject
{
public:
    PaintWatch(const QElapsedTimer& clock, std::vector<qint64>& paintedAt) : m_clock(clock), m_paintedAt(paintedAt) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            ++m_taken;
        } else if (event->type() == QEvent::Paint) {
            const qint64 now = m_clock.nsecsElapsed();
            for (; m_painted < m_taken; ++m_painted)
                m_paintedAt[m_painted] = now;
        }
        return false;
    }
    size_t painted() const { return m_painted; }

private:
    const QElapsedTimer& m_clock;
    std::vector<qint64>& m_paintedAt;
    size_t m_taken = 0;
    size_t m_painted = 0;
};

double percentile(std::vector<double> sorted, double p)
{
    const size_t at = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[at];
}

// One run in this process: prints median, p99 and worst in milliseconds, and the keys over 16.7 ms.
int measure(int keys)
{
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
    QStandardPaths::setTestModeEnabled(true);
    const QString database = dir.filePath("kv.vqd");
    if (!bench::buildScaledLibrary(database, 1, QStringLiteral(KV_DATA_DIR)))
        return 1;
    FakePlatformServices fake;
    App app;
    app.pPrefs = std::make_unique<PreferencesClass>();
    app.pSentenceDB = std::make_unique<SentenceDatabase>();
    app.pSentenceDB->setDatabaseFile(database);
    if (!app.pSentenceDB->Connect())
        return 1;

    auto* window = new HeadRatingWindow;
    window->initListBox();
    window->show();
    if (!QTest::qWaitForWindowActive(window))
        return 1;
    auto* field = window->findChild<QLineEdit*>(QStringLiteral("PrenameEditField"));
    field->setFocus();

    QElapsedTimer clock;
    clock.start();
    std::vector<std::atomic<qint64>> typedAt(static_cast<size_t>(keys));
    std::vector<qint64> paintedAt(static_cast<size_t>(keys), -1);
    PaintWatch watch(clock, paintedAt);
    field->installEventFilter(&watch);

    // Made here: the first key event would make the keyboard device on the typist's thread.
    QInputDevice::primaryKeyboard();
    // The hand does not wait for the program: a key comes every 50 ms, as from a typist.
    std::thread hand([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < keys; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i * kKeyIntervalMs));
            const QString letter(QChar(u'a' + i % 26));
            typedAt[size_t(i)] = clock.nsecsElapsed();
            QCoreApplication::postEvent(field,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, letter));
            QCoreApplication::postEvent(field,
                                        new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, letter));
        }
    });
    QElapsedTimer deadline;
    deadline.start();
    while (watch.painted() < size_t(keys) && deadline.elapsed() < qint64(keys) * kKeyIntervalMs + 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    hand.join();
    field->removeEventFilter(&watch);

    std::vector<double> ms;
    for (int i = 0; i < keys; ++i)
        if (paintedAt[size_t(i)] >= 0)
            ms.push_back(double(paintedAt[size_t(i)] - typedAt[size_t(i)]) / 1e6);
    if (ms.size() != size_t(keys)) {
        std::fprintf(stderr, "only %zu of %d keys painted\n", ms.size(), keys);
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    // Keys that missed a frame at 60 Hz.
    const auto late = std::count_if(ms.begin(), ms.end(), [](double t) { return t > 16.7; });
    std::printf("%.2f %.2f %.2f %d\n", percentile(ms, 0.5), percentile(ms, 0.99), ms.back(), int(late));
    delete window;
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--measure") {
        QApplication application(argc, argv);
        return measure(QByteArray(argv[2]).toInt());
    }
    QCoreApplication application(argc, argv);
    const QString keys = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("400");
    std::printf("key-to-repaint latency in a rating window, %s keys at %d ms, offscreen (ms)\n", qPrintable(keys),
                kKeyIntervalMs);
    std::printf("%-28s %8s %8s %8s %12s\n", "disk", "median", "p99", "worst", "over 16.7");
    for (const bool slow : {false, true}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (slow) {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KV_SLOW_FSYNC));
            env.insert(QStringLiteral("KV_SLOW_FSYNC_MS"), QStringLiteral("60"));
        }
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), keys});
        if (!run.waitForFinished(-1) || run.exitCode() != 0) {
            std::fprintf(stderr, "run failed\n");
            return 1;
        }
        const QList<QByteArray> f = run.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 4)
            return 1;
        std::printf("%-28s %8s %8s %8s %12s\n", slow ? "slow (every fsync 60 ms)" : "fast", f[0].constData(),
                    f[1].constData(), f[2].constData(), f[3].constData());
    }
    return 0;
}
