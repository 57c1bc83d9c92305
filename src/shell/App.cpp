#include "App.h"

#include "Menu.h"
#include "PasteFilter.h"
#include "PreferencesClass.h"
#include "PreferencesFile.h"
#include "RatingWindowLink.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "SentenceWindowLink.h"
#include "VersionInfo.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

App* App::s_instance = nullptr;
App::SentenceWindowAccessor App::s_sentenceWindowAccessor;
App::RatingWindowFactory App::s_ratingWindowFactory;
App::WindowAccessor App::s_prefsDialogAccessor;
App::UpdateCheck App::s_updateCheck;
App::SentenceListPrinterAccessor App::s_sentenceListPrinterAccessor;

void App::setSentenceWindowAccessor(SentenceWindowAccessor accessor) {
    s_sentenceWindowAccessor = std::move(accessor);
}

SentenceWindowLink* App::sentenceWindow() const {
    return s_sentenceWindowAccessor ? s_sentenceWindowAccessor() : nullptr;
}

App::App(QObject* parent) : QObject(parent) {
    s_instance = this;
    pAppIsQuitting = false;
    m_exitFunction = [](int code) { QCoreApplication::exit(code); };
    if (qApp) {
        qApp->installEventFilter(this);
        // No field of any window, ours or Qt's, may wait for the program that owns the clipboard.
        PasteFilter::install();
        m_lastState = QGuiApplication::applicationState();
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &App::onApplicationStateChanged);
        // A quit the program did not start (the session ends): the settings are still written.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            if (!m_closeEventDone) {
                m_closeEventDone = true;
                Event_Close();
            }
        });
    }
}

App::~App() {
    if (s_instance == this)
        s_instance = nullptr;
}

App* App::instance() {
    return s_instance;
}

// ---- windows of the libraries above the shell ---------------------------------------------------

void App::setRatingWindowFactory(RatingWindowFactory factory) {
    s_ratingWindowFactory = std::move(factory);
    // Documents handed over before the rating window was bound can open now.
    if (s_instance && s_ratingWindowFactory)
        s_instance->openPendingDocuments();
}

bool App::hasRatingWindow() {
    return bool(s_ratingWindowFactory);
}

void App::setPrefsDialogAccessor(WindowAccessor accessor) {
    s_prefsDialogAccessor = std::move(accessor);
}

bool App::hasPrefsDialog() {
    return bool(s_prefsDialogAccessor);
}

void App::setUpdateCheck(UpdateCheck check) {
    s_updateCheck = std::move(check);
}

void App::setSentenceListPrinterAccessor(SentenceListPrinterAccessor accessor) {
    s_sentenceListPrinterAccessor = std::move(accessor);
}

bool App::hasSentenceListPrinter() {
    return bool(s_sentenceListPrinterAccessor);
}

SentenceListPrinterLink* App::sentenceListPrinter() {
    return s_sentenceListPrinterAccessor ? s_sentenceListPrinterAccessor() : nullptr;
}

bool App::hasUpdateCheck() {
    return bool(s_updateCheck);
}

// ---- application events -------------------------------------------------------------------------

void App::Event_Open() {
    pAppIsStartingUp = true;
    pVersionInfo = std::make_unique<VersionInfo>();
    pPrefs = ReadPrefs();
    pIsStartingUp = true;
    const bool ok = OpenSentenceDBwithName(pPrefs->pSentencesDBName);
    if (!ok) {
        ShowOKDialog(QStringLiteral("Formulierungshilfen nicht gefunden!"),
                     QStringLiteral("Die Datenbank mit den Formulierungshilfen wurde nicht gefunden!"),
                     QString());
        pIsStartingUp = false;
        pAppIsStartingUp = false;
        // Without a database nothing can run; documents handed over are dropped with the program.
        m_pendingDocuments.clear();
        // A start that could not open its library is a failed start for whoever launched us.
        quitApplication(1);
        return;
    }
    if (SentenceWindowLink* window = sentenceWindow()) {
        m_sentenceWidget = window->widget();
        window->widget()->show();
    }
    if (pFirstLaunch) {
        askForTargetApp(nullptr);
    }
    pIsStartingUp = false;
    pAppIsStartingUp = false;
    m_startupDone = true;
    offerRecoveryCopies();
    openPendingDocuments();
}

void App::Event_Close() {
    m_settingsFailureAtClose.clear();
    m_settingsSavedAtClose = !pPrefs || SavePrefs(*pPrefs, &m_settingsFailureAtClose);
}

void App::Event_EnableMenuItems() {
    Menu::AboutMenuItem()->setEnabled(true);
    Menu::EditPrefsMenuItem()->setEnabled(hasPrefsDialog());
    Menu::AppleWWWSupport()->setEnabled(true);
    Menu::FileImportTabText()->setEnabled(false);
    Menu::Search4UpdatesItem()->setEnabled(hasUpdateCheck() && !m_updateCheckRunning);
}

void App::Event_Deactivate() {
    if (!pPrefs)
        return;
    const bool locked = pPrefs->GetLinkLocked();
    if (!locked && !pAppIsStartingUp)
        setTargetProcessName();
}

void App::onApplicationStateChanged(Qt::ApplicationState state) {
    const bool wasActive = m_lastState == Qt::ApplicationActive;
    m_lastState = state;
    // While quitting the windows vanish one by one; that is no switch to another program.
    if (wasActive && state != Qt::ApplicationActive && !m_quitInProgress && !m_hasQuit)
        Event_Deactivate();
}

namespace {
// One file under two names (a link, "..", a relative path) is one document.
QString documentIdentity(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

void App::Event_OpenDocument(const QString& file) {
    if (!s_ratingWindowFactory) {
        m_pendingDocuments.append(file);
        return;
    }
    // Handed over again while its window still reads it: a message during the read runs the event loop.
    const QString identity = documentIdentity(file);
    if (m_documentsOpening.contains(identity) || bringDocumentToFront(file))
        return;
    RatingWindowLink* window = s_ratingWindowFactory();
    if (!window)
        return;
    notePupilDocument(file);
    m_documentsOpening.append(identity);
    window->setFile(file);
    window->openDocument(file);
    m_documentsOpening.removeOne(identity);
    window->widget()->show();
}

RatingWindowLink* App::ratingWindowShowing(const QString& path) const {
    if (path.isEmpty())
        return nullptr;
    const QString wanted = documentIdentity(path);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<RatingWindowLink*>(w);
        // A closed window lingers hidden until it is deleted.
        if (window && w->isVisible() && !window->documentFile().isEmpty() &&
            documentIdentity(window->documentFile()) == wanted)
            return window;
    }
    return nullptr;
}

bool App::bringDocumentToFront(const QString& path) {
    // Two windows on one file would each overwrite what the other saved.
    RatingWindowLink* window = ratingWindowShowing(path);
    if (!window)
        return false;
    notePupilDocument(path);
    QWidget* w = window->widget();
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
    return true;
}

void App::openDocumentWhenReady(const QString& path) {
    m_pendingDocuments.append(path);
    openPendingDocuments();
}

void App::openHandedOver(const QStringList& paths) {
    if (paths.isEmpty()) {
        if (QWidget* front = frontWindow()) {
            front->raise();
            front->activateWindow();
        }
        return;
    }
    for (const QString& path : paths)
        openDocumentWhenReady(path);
}

void App::openPendingDocuments() {
    // A rating window reads its criteria from the open database, so documents wait for start-up.
    if (!m_startupDone || m_hasQuit || m_quitInProgress || !s_ratingWindowFactory)
        return;
    const QStringList documents = std::exchange(m_pendingDocuments, {});
    for (const QString& path : documents)
        Event_OpenDocument(path);
}

// ---- quitting and closing -------------------------------------------------------------------------

void App::setExitFunction(std::function<void(int)> exitFunction) {
    m_exitFunction = std::move(exitFunction);
}

void App::DoQuit() {
    pAppIsQuitting = true;
    if (!quitApplication(0))
        pAppIsQuitting = false; // a window cancelled: the teacher goes on working
}

void App::quitOnSignal()
{
    m_quitOnSignal = true;
    DoQuit();
    // A window cancelled: a later quit may be the teacher's own.
    m_quitOnSignal = false;
}

bool App::quitApplication(int exitCode) {
    if (m_hasQuit)
        return true;
    if (m_quitInProgress)
        return false;
    m_quitInProgress = true;
    QList<QWidget*> windows = windowList();
    // The sentence window always agrees; asked last, it stays on screen when another window cancels.
    if (m_sentenceWidget && windows.removeOne(m_sentenceWidget.data()))
        windows.append(m_sentenceWidget.data());
    for (QWidget* w : windows) {
        QPointer<QWidget> window(w);
        if (!window || !window->isVisible())
            continue;
        if (!window->close() && window && window->isVisible()) {
            // "Abbrechen" in a rating window: the quit stops, the database stays open.
            m_quitInProgress = false;
            return false;
        }
    }
    // Every window agreed: only now is the database closed, so a cancelled quit leaves it usable.
    closeDatabase();
    m_hasQuit = true;
    m_exitCode = exitCode;
    if (!m_closeEventDone) {
        m_closeEventDone = true;
        Event_Close();
        tellSettingsNotSavedAtQuit();
    }
    m_quitInProgress = false;
    if (m_exitFunction)
        m_exitFunction(exitCode);
    return true;
}

void App::tellSettingsNotSavedAtQuit()
{
    if (m_settingsSavedAtClose || m_quitOnSignal)
        return;
    // At the session's end the desktop may not wait for an answer: the log has it.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); gui && gui->isSavingSession())
        return;
    QString text = QStringLiteral("Die Einstellungen konnten beim Beenden nicht in „%1“ gesichert werden")
                       .arg(QDir::toNativeSeparators(preferencesFile()));
    if (!m_settingsFailureAtClose.isEmpty())
        text += QStringLiteral(" (%1)").arg(m_settingsFailureAtClose);
    // What the next start reads: the file left as it was, or nothing usable and so the defaults.
    text += PreferencesFile::loadsSettings(PreferencesFile::location())
                ? QStringLiteral(". Beim nächsten Start gelten die Einstellungen, die zuletzt gesichert wurden.")
                : QStringLiteral(". Beim nächsten Start gelten die Grundeinstellungen.");
    ShowOKDialog(QStringLiteral("Einstellungen nicht gesichert!"), text, QString());
}

void App::closeDatabase() {
    if (pSentenceDB)
        pSentenceDB->Close();
}

void App::DoCloseWindow() {
    const QList<QWidget*> windows = windowList();
    if (!windows.isEmpty())
        windows.first()->close();
}

void App::TestMutex() {}

void App::CloseMutex() {}

// ---- the list of windows ----------------------------------------------------------------------------

namespace {
bool isDocumentWindow(const QWidget* w) {
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}
} // namespace

QList<QWidget*> App::windowList() const {
    QList<QWidget*> list;
    // The active window is in front even when the desktop did not tell us it came forward again.
    if (QWidget* active = QApplication::activeWindow(); isDocumentWindow(active) && active->isVisible())
        list.append(active);
    for (const QPointer<QWidget>& w : m_windowOrder)
        if (w && w->isVisible() && isDocumentWindow(w) && !list.contains(w))
            list.append(w);
    // Windows shown before the App existed have no place in the order yet: behind the others.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && isDocumentWindow(w) && !list.contains(w))
            list.append(w);
    return list;
}

QWidget* App::frontWindow() const {
    const QList<QWidget*> list = windowList();
    return list.isEmpty() ? nullptr : list.first();
}

void App::setQuitWhenNoWindowVisible(bool on) {
    m_quitWhenNoWindowVisible = on;
}

void App::checkVisibleWindows() {
    m_visibilityCheckPending = false;
    if (!m_quitWhenNoWindowVisible || !m_startupDone || m_quitInProgress || m_hasQuit)
        return;
    // Without a visible window there is no menu bar left to quit with: quit as "Beenden" does.
    if (windowList().isEmpty())
        DoQuit();
}

bool App::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::WindowActivate || type == QEvent::Hide) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (isDocumentWindow(widget)) {
            if (type == QEvent::Hide) {
                if (m_quitWhenNoWindowVisible && !m_visibilityCheckPending) {
                    m_visibilityCheckPending = true;
                    // After the event: a window may be hidden only to be shown again at once.
                    QTimer::singleShot(0, this, &App::checkVisibleWindows);
                }
            } else {
                // A window just shown or activated is the frontmost.
                m_windowOrder.removeIf([widget](const QPointer<QWidget>& w) { return !w || w == widget; });
                m_windowOrder.prepend(widget);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
