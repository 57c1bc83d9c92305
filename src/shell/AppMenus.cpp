/*
 * Runs App's menu items by name through a fixed table of item names and member-function pointers.
 * hasMenuHandler first checks that a name is registered, then, for items that need a separately
 * bound rating window, preferences dialog or update check, reports whether that piece is present.
 * runMenuHandler reports through handled whether the item is served, and only then calls its
 * handler through the pointer. The first six handlers in the table return false and the four
 * file-window handlers return true; runMenuHandler passes that value back unchanged.
 */
#include "App.h"

#include "AboutDialog.h"
#include "FileTypes.h"
#include "PlatformServices.h"
#include "RatingWindowLink.h"
#include "SentenceWindowLink.h"

#include <QWidget>

namespace {
using Handler = bool (App::*)();

struct Registration {
    const char* item;
    Handler handler;
};

// App's handlers by item name, in their registration order.
const Registration kHandlers[] = {
    {"AboutMenuItem", &App::_AboutMenuItem_Action},
    {"EditPrefsMenuItem", &App::_EditPrefsMenuItem_Action},
    {"AppleWWWSupport", &App::_AppleWWWSupport_Action},
    {"FileImportTabText", &App::_FileImportTabText_Action},
    {"FileQuit", &App::_FileQuit_Action},
    {"Search4UpdatesItem", &App::_Search4UpdatesItem_Action},
    {"kFileMenuSNew", &App::_kFileMenuSNew_Action},
    {"kFileMenuSchueleroeffnen", &App::_kFileMenuSchueleroeffnen_Action},
    {"kFileMenuFormulierungshilfenoeffnen", &App::_kFileMenuFormulierungshilfenoeffnen_Action},
    {"kFileMenuClose", &App::_kFileMenuClose_Action},
};

// Linear search where the first matching name wins; an unknown name gives nullptr, which
// hasMenuHandler treats as no handler.
Handler handlerFor(const QString& itemName) {
    for (const Registration& r : kHandlers)
        if (itemName == QLatin1String(r.item))
            return r.handler;
    return nullptr;
}
} // namespace

bool App::hasMenuHandler(const QString& itemName) const {
    if (!handlerFor(itemName))
        return false;
    // The windows these items open come with their own libraries; until those are bound the items
    // have nothing to run.
    if (itemName == QLatin1String("kFileMenuSNew") || itemName == QLatin1String("kFileMenuSchueleroeffnen"))
        return hasRatingWindow();
    if (itemName == QLatin1String("EditPrefsMenuItem"))
        return hasPrefsDialog();
    if (itemName == QLatin1String("Search4UpdatesItem"))
        return hasUpdateCheck();
    return true;
}

// handled is set even when the item is not served, so the caller can tell "not mine" apart from a
// handler that returned false.
bool App::runMenuHandler(const QString& itemName, bool* handled) {
    const bool has = hasMenuHandler(itemName);
    if (handled)
        *handled = has;
    if (!has)
        return false;
    // Not null here: hasMenuHandler is true only for a registered name.
    return (this->*handlerFor(itemName))();
}

bool App::_AboutMenuItem_Action() {
    AboutDialog::instance()->show();
    return false;
}

bool App::_EditPrefsMenuItem_Action() {
    if (s_prefsDialogAccessor)
        if (QWidget* prefs = s_prefsDialogAccessor())
            prefs->show();
    return false;
}

bool App::_AppleWWWSupport_Action() {
    ShowVTZhomepage();
    return false;
}

bool App::_FileImportTabText_Action() {
    ImportSentencesFromTabDelimFile();
    return false;
}

bool App::_FileQuit_Action() {
    DoQuit();
    return false;
}

bool App::_Search4UpdatesItem_Action() {
    Search4Updates();
    return false;
}

// Returns true even when no window could be made, so the item still counts as handled.
bool App::_kFileMenuSNew_Action() {
    if (!s_ratingWindowFactory)
        return true;
    RatingWindowLink* window = s_ratingWindowFactory();
    if (!window)
        return true;
    // Shown before its list is filled, as the teacher expects the window at once.
    window->widget()->show();
    window->initListBox();
    return true;
}

bool App::_kFileMenuSchueleroeffnen_Action() {
    if (!s_ratingWindowFactory)
        return true;
    const QString file = PlatformServices::current().chooseOpenFileIn(
        QStringLiteral("Schüler öffnen"), QString(), FileTypes::filters({FileTypes::pKVDocSchuelerXML.name}),
        pupilDocumentFolder(), {documentsFolder()});
    // A document already open in a window is brought forward instead of being opened in a second
    // window.
    if (file.isEmpty() || bringDocumentToFront(file))
        return true;
    // The folder is remembered before the window is made, so the next chooser starts there even if
    // the factory fails.
    notePupilDocument(file);
    RatingWindowLink* window = s_ratingWindowFactory();
    if (!window)
        return true;
    // The file is set on the window before the document is read into it.
    window->setFile(file);
    window->openDocument(file);
    window->widget()->show();
    return true;
}

bool App::_kFileMenuFormulierungshilfenoeffnen_Action() {
    if (SentenceWindowLink* window = sentenceWindow()) {
        // The widget is remembered so App can reach the sentence window again later.
        m_sentenceWidget = window->widget();
        window->widget()->setVisible(true);
    }
    return true;
}

bool App::_kFileMenuClose_Action() {
    DoCloseWindow();
    return true;
}
