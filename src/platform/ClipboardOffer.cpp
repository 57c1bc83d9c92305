#include "ClipboardOffer.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

bool supported(const QClipboard* clipboard, QClipboard::Mode mode)
{
    return mode == QClipboard::Clipboard || (mode == QClipboard::Selection && clipboard->supportsSelection());
}

bool ownedHere(const QClipboard* clipboard, QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

// Asks the X server, never the owner: the server answers at once whatever the owner does.
bool ownedByAnybody(xcb_connection_t* connection, QClipboard::Mode mode)
{
    // A program has one connection to the server, and an atom never changes on it.
    static xcb_atom_t clipboardAtom = XCB_NONE;
    if (mode == QClipboard::Clipboard && clipboardAtom == XCB_NONE) {
        static const char kName[] = "CLIPBOARD";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, sizeof kName - 1, kName), nullptr);
        if (!atom)
            return false;
        clipboardAtom = atom->atom;
        std::free(atom);
    }
    const xcb_atom_t selection = mode == QClipboard::Clipboard ? clipboardAtom : xcb_atom_t(XCB_ATOM_PRIMARY);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

// One question for the formats: a plain text format among them.
bool offersPlainText(const QMimeData* data)
{
    const QStringList formats = data->formats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QString& format) {
        return format == QLatin1String("text/plain") || format.startsWith(QLatin1String("text/plain;"));
    });
}

} // namespace

namespace ClipboardOffer {

bool mayHoldText(QClipboard::Mode mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!supported(clipboard, mode))
        return false;
    if (!ownedHere(clipboard, mode)) {
        // The offscreen platform answers for X11 too, without a connection.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->connection())
            return ownedByAnybody(x11->connection(), mode);
    }
    // This program's own data; elsewhere (Wayland, offscreen) the offered formats come without a
    // question to the owner.
    const QMimeData* data = clipboard->mimeData(mode);
    return data && data->hasText();
}

bool offersText(QClipboard::Mode mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!supported(clipboard, mode))
        return false;
    const QMimeData* data = clipboard->mimeData(mode);
    return data && offersPlainText(data);
}

std::optional<QString> textOnce(const QMimeData* source)
{
    if (!source || !offersPlainText(source))
        return std::nullopt;
    return source->text();
}

std::optional<QClipboard::Mode> heldIn(const QMimeData* source)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!source)
        return std::nullopt;
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection})
        if (supported(clipboard, mode) && clipboard->mimeData(mode) == source)
            return mode;
    return std::nullopt;
}

} // namespace ClipboardOffer
