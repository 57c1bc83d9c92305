// A run with one unsaved rating window and the real message dialog, for a test to signal.
// Usage: kv_recovery_child DATABASE [PUPILDOCUMENT]   (prints "ready" once the window is dirty)
#include "App.h"
#include "HeadRatingWindow.h"
#include "PreferencesClass.h"
#include "QuitSignals.h"
#include "Schueler.h"
#include "SentenceDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: kv_recovery_child DATABASE [PUPILDOCUMENT]\n");
        return 2;
    }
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
