// Start-up as a process, to the first painted sentence window, beside a bare Qt program that
// shows one label and beside the window's form shown alone (no settings, no library), started in
// turn in the same run: the ratios are what to watch, as the machine's own speed cancels out.
// All run offscreen, and under X11 when DISPLAY is set (run it under Xvfb for that). The library
// is 1, 5, 20 and 50 times the sample.
// Run by hand: ./bench/bench_startup
#include "ScaledLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
constexpr int kRuns = 11;

// Wall time from starting the program to its end at the first painted window; -1 on failure.
double runOnce(const QString& program, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    for (const QString& path : {home, config, runtime})
        QDir().mkpath(path);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString bin = QCoreApplication::applicationDirPath();
    const QString bare = bin + QStringLiteral("/bench_bare_label");
    const QString formOnly = bin + QStringLiteral("/bench_form_only");
    const QString program = bin + QStringLiteral("/bench_startup_program");

    struct Mode
    {
        const char* name;
        QString platform;
    };
    std::vector<Mode> modes{{"offscreen", QStringLiteral("offscreen")}};
    if (qEnvironmentVariableIsSet("DISPLAY"))
        modes.push_back({"X11", QStringLiteral("xcb")});
    else
        qInfo("DISPLAY is not set: the X11 figures are left out (run under Xvfb for them).");

    std::vector<QString> libraries;
    for (int copies : bench::scales()) {
        libraries.push_back(dir.filePath(QStringLiteral("library_%1.vqd").arg(copies)));
        if (!bench::buildScaledLibrary(libraries.back(), copies, QStringLiteral(KV_DATA_DIR)))
            qFatal("cannot build the library");
    }

    for (const Mode& mode : modes) {
        std::vector<double> bareMs, formMs, programMs, formRatio, ratio;
        for (const QString& library : libraries) {
            // Settings that name the library, so no chooser and no target question.
            QFile prefs(config + QStringLiteral("/de.ostrelin.kv10.prf"));
            if (!prefs.open(QIODevice::WriteOnly | QIODevice::Truncate))
                qFatal("cannot write the settings");
            prefs.write("Version=10.0.3\nSentencesDBName=" + library.toUtf8() + "\n");
            prefs.close();

            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), mode.platform);
            QProcessEnvironment bareEnv = env;
            bareEnv.insert(QStringLiteral("KV_BENCH_WINDOW"), QStringLiteral("QLabel"));
            QProcessEnvironment formEnv = env;
            formEnv.insert(QStringLiteral("KV_BENCH_WINDOW"), QStringLiteral("QMainWindow"));
            env.insert(QStringLiteral("KV_BENCH_WINDOW"), QStringLiteral("SentenceWindow"));

            std::vector<double> b, f, p;
            runOnce(bare, bareEnv); // warm the file cache for all three
            runOnce(formOnly, formEnv);
            runOnce(program, env);
            for (int i = 0; i < kRuns; ++i) {
                b.push_back(runOnce(bare, bareEnv));
                f.push_back(runOnce(formOnly, formEnv));
                p.push_back(runOnce(program, env));
            }
            for (const auto* runs : {&b, &f, &p})
                if (std::count(runs->begin(), runs->end(), -1.0))
                    qWarning("%s: a start failed or did not paint its window", mode.name);
            bareMs.push_back(median(b));
            formMs.push_back(median(f));
            programMs.push_back(median(p));
            formRatio.push_back(formMs.back() / bareMs.back());
            ratio.push_back(programMs.back() / bareMs.back());
        }
        bench::printHeader(qPrintable(
            QStringLiteral("start-up as a process, %1 (median of %2)").arg(QString::fromLatin1(mode.name)).arg(kRuns)));
        bench::printRow("bare Qt program, one label", bareMs, "ms");
        bench::printRow("the window's form alone, no library", formMs, "ms");
        bench::printRow("KV Satzpult, first painted sentence window", programMs, "ms");
        bench::printRow("ratio of the form alone to the bare program", formRatio, "");
        bench::printRow("ratio of KV Satzpult to the bare program", ratio, "");
    }
    return 0;
}
