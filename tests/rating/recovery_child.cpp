// A run with one unsaved rating window and the real message dialog, for a test to signal.
// Usage: kv_recovery_child DATABASE [PUPILDOCUMENT]   (prints "ready" once the window is dirty)
//        kv_recovery_child --restore DATABASE          (a start that restores the recovery folder; every
//        message but the restore question prints "message: HEADER" and its text, and stays up)
#include "App.h"
#include "FakePlatformServices.h"
#include "HeadRatingWindow.h"
#include "PreferencesClass.h"
#include "PreferencesFile.h"
#include "QuitSignals.h"
#include "Schueler.h"
#include "SentenceDatabase.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

namespace {
int restoreAtStart(const QString& database)
{
    QDir().mkpath(PreferencesFile::folder());
    QFile prefs(QDir(PreferencesFile::folder()).filePath(PreferencesFile::currentFileName()));
    if (!prefs.open(QIODevice::WriteOnly))
        return 1;
    prefs.write("Version=10.0.3\nSentencesDBName=" + database.toUtf8() + "\n");
    prefs.close();
    FakePlatformServices fake;
    fake.whileDialog = [&fake] {
        const FakePlatformServices::Shown& shown = fake.shown.last();
        if (shown.header == QStringLiteral("Nicht gesicherte Kopfnoten wiederherstellen?"))
            return;
        std::printf("message: %s\n%s\n", qPrintable(shown.header), qPrintable(shown.text));
        std::fflush(stdout);
        // Up until the program ends, as a dialog nobody answers.
        QEventLoop loop;
        loop.exec();
    };
    App app;
    App::setRatingWindowFactory([]() -> RatingWindowLink* { return new HeadRatingWindow; });
    QuitSignals::install(app);
    QTimer::singleShot(0, &app, &App::Event_Open);
    return QApplication::exec();
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: kv_recovery_child DATABASE [PUPILDOCUMENT]\n");
        return 2;
    }
    if (arguments.at(1) == QLatin1String("--restore"))
        return arguments.size() > 2 ? restoreAtStart(arguments.at(2)) : 2;
    App app;
    app.pPrefs = std::make_unique<PreferencesClass>();
    app.pSentenceDB = std::make_unique<SentenceDatabase>();
    app.pSentenceDB->setDatabaseFile(arguments.at(1));
    if (!app.pSentenceDB->Connect()) {
        std::fprintf(stderr, "cannot open the database\n");
        return 1;
    }
    QuitSignals::install(app);

    auto* window = new HeadRatingWindow;
    if (arguments.size() > 2) {
        window->setFile(arguments.at(2));
        window->openDocument(arguments.at(2));
    } else {
        window->initListBox();
    }
    window->show();
    window->findChild<QLineEdit*>(QStringLiteral("PrenameEditField"))->setText(QStringLiteral("Jörg"));
    window->s->setRating(QStringLiteral("K"), QStringLiteral("s"), QStringLiteral("1"), 2);
    std::printf(window->dirty ? "ready\n" : "not dirty\n");
    std::fflush(stdout);
    return QApplication::exec();
}
