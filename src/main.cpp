#include "AboutDialog.h"
#include "App.h"
#include "HeadRatingWindow.h"
#include "KopfnotenFormLink.h"
#include "Menu.h"
#include "PlatformServices.h"
#include "PrefsDialog.h"
#include "PrintKopfnotenformularWindow.h"
#include "PrintSentencesWindow.h"
#include "QuitSignals.h"
#include "SentenceWindow.h"
#include "SingleInstance.h"
#include "UpdateCheck.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

namespace {
// The target link reaches X11 programs only: on a Wayland session we run on XWayland too.
void preferX11OnWayland() {
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (wayland && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}
} // namespace

int main(int argc, char* argv[]) {
    preferX11OnWayland();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KV Satzpult"));
    // The sentence window only hides when closed; App decides when the run ends.
    QApplication::setQuitOnLastWindowClosed(false);
    WindowPlacement::install(&application);

    // Pupil documents a file manager hands us; a second start passes them on and ends.
    QStringList documents;
    for (const QString& argument : QApplication::arguments().mid(1))
        documents.append(argument.startsWith(QLatin1String("file:")) ? QUrl(argument).toLocalFile()
                                                                     : argument);
    // Standard buttons and Qt's own dialogs speak German like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    SingleInstance singleInstance;
    switch (singleInstance.handOver(documents)) {
    case SingleInstance::HandOver::Confirmed:
        return 0;
    case SingleInstance::HandOver::NoAnswer: {
        // Not opened here: the stopped program may show the same pupil, and each window would overwrite
        // the other's save.
        const QString text = SingleInstance::noAnswerText(documents);
        qWarning("%s", qUtf8Printable(text));
        PlatformServices::current().okDialog(QStringLiteral("KV Satzpult antwortet nicht!"), text, QString(), false);
        return 1;
    }
    case SingleInstance::HandOver::NoneRunning:
        break;
    }
    singleInstance.listen();

    App app;
    Menu::instance();
    App::setSentenceWindowAccessor([]() -> SentenceWindowLink* { return SentenceWindow::instance(); });
    App::setUpdateCheck(&UpdateCheck::run);
    App::setPrefsDialogAccessor([]() -> QWidget* { return PrefsDialog::instance(); });
    App::setSentenceListPrinterAccessor([]() -> SentenceListPrinterLink* { return PrintSentencesWindow::instance(); });
    kopfnotenform::setPrintFunction(&PrintKopfnotenformularWindow::printFromRatingWindow);
    // One new rating window per pupil; it deletes itself when closed.
    App::setRatingWindowFactory([]() -> RatingWindowLink* { return new HeadRatingWindow; });
    app.setQuitWhenNoWindowVisible(true);
    // SIGTERM, SIGINT and the end of the session quit as "Beenden" does.
    QuitSignals::install(app);
    // The about box is the default window: made at start, hidden until asked for.
    AboutDialog::instance();

    for (const QString& path : documents)
        app.openDocumentWhenReady(path);
    QObject::connect(&singleInstance, &SingleInstance::pathsReceived, &app, &App::openHandedOver);

    // Start-up runs from the event loop, so dialogs during it behave like every later one.
    QTimer::singleShot(0, &app, &App::Event_Open);
    const int status = QApplication::exec();
    Menu::release();
    return status;
}
