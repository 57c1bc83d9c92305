// A run with one unsaved rating window and the real message dialog, for a test to signal or kill.
// Usage: kv_recovery_child [--orienting=ROWS] DATABASE [PUPILDOCUMENT]
// Prints "ready" once the window is dirty. A line "Name TEXT" on stdin types TEXT into the surname
// field and is answered with "edited". Prints "asking" when a message box shows. With --orienting,
// the sentence window builds its orienting table of ROWS criteria after "ready" and prints
// "waiting" when "Bitte warten" shows and "waited" when it goes.
//        kv_recovery_child --restore DATABASE  (a start that restores the recovery folder; every
//        message but the restore question prints "message: HEADER" and its text, and stays up)
#include "App.h"
#include "FakePlatformServices.h"
#include "HeadRatingWindow.h"
#include "PreferencesClass.h"
#include "QuitSignals.h"
#include "RecoveryStart.h"
#include "Schueler.h"
#include "SentenceDatabase.h"
#include "SentenceWindow.h"
#include "WaitMessagesWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {
void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Tells the test what the teacher would see.
class ShowReporter final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (qobject_cast<QMessageBox*>(watched))
                say("asking");
            else if (qobject_cast<WaitMessagesWindow*>(watched))
                say("waiting");
        } else if (event->type() == QEvent::Hide && qobject_cast<WaitMessagesWindow*>(watched)) {
            say("waited");
        }
        return false;
    }
};
} // namespace

namespace {
int restoreAtStart(const QString& database)
{
    if (!RecoveryStart::prepare(database))
        return 1;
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
    QuitSignals::install(app);
    QTimer::singleShot(0, &app, &App::Event_Open);
    return QApplication::exec();
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QApplication::arguments().mid(1);
    int orientingRows = 0;
    if (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--orienting=")))
        orientingRows = arguments.takeFirst().section(QLatin1Char('='), 1).toInt();
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: kv_recovery_child [--orienting=ROWS] DATABASE [PUPILDOCUMENT]\n");
        return 2;
    }
    if (arguments.first() == QLatin1String("--restore"))
        return arguments.size() > 1 ? restoreAtStart(arguments.at(1)) : 2;
    App app;
    app.pPrefs = std::make_unique<PreferencesClass>();
    app.pSentenceDB = std::make_unique<SentenceDatabase>();
    app.pSentenceDB->setDatabaseFile(arguments.at(0));
    if (!app.pSentenceDB->Connect()) {
        std::fprintf(stderr, "cannot open the database\n");
        return 1;
    }
    QuitSignals::install(app);
    ShowReporter reporter;
    application.installEventFilter(&reporter);

    SentenceWindow* sentences = nullptr;
    if (orientingRows > 0) {
        sentences = SentenceWindow::instance();
        sentences->show();
    }
    auto* window = new HeadRatingWindow;
    if (arguments.size() > 1) {
        window->setFile(arguments.at(1));
        window->openDocument(arguments.at(1));
    } else {
        window->initListBox();
    }
    window->show();
    auto* surname = window->findChild<QLineEdit*>(QStringLiteral("NameEditField"));
    window->findChild<QLineEdit*>(QStringLiteral("PrenameEditField"))->setText(QStringLiteral("Jörg"));
    window->s->setRating(QStringLiteral("K"), QStringLiteral("s"), QStringLiteral("1"), 2);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray typed;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        typed.append(buffer, got);
        for (qsizetype end = typed.indexOf('\n'); end >= 0; end = typed.indexOf('\n')) {
            const QString line = QString::fromUtf8(typed.left(end));
            typed.remove(0, end + 1);
            if (line.startsWith(QLatin1String("Name "))) {
                surname->setText(line.mid(5));
                say("edited");
            }
        }
    });

    if (sentences) {
        // A long list: the build lets events run under "Bitte warten" for a while.
        QStringList criteria;
        for (int i = 1; i <= orientingRows; ++i)
            criteria << QStringLiteral("Kriterium %1 : Teil %1").arg(i);
        app.pKVCategories = criteria.join(QLatin1Char('\n'));
        QTimer::singleShot(0, sentences, &SentenceWindow::InitOrientingListBox);
    }
    say(window->dirty ? "ready" : "not dirty");
    return QApplication::exec();
}
