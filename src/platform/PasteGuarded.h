#pragma once
#include "ClipboardOffer.h"

#include <QMimeData>

// A text field that takes nothing from a clipboard or selection that offers no data at all (what
// X11 reports while nobody owns it, as on a fresh login, or once its owner has quit). Qt 6.4.2's
// text control reads the first offered format without checking there is one, so such a paste,
// middle click or drop ends the program. It pastes plain text only.
// Use it as the base of every QPlainTextEdit or QTextEdit that can take a paste.
template <typename TextEdit> class PasteGuarded : public TextEdit
{
public:
    using TextEdit::TextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        // Asked about the clipboard (canPaste(), the context menu) before anything is pasted: tell
        // it from who owns it, as asking the owner waits for one that hangs.
        if (const std::optional<QClipboard::Mode> mode = ClipboardOffer::heldIn(source))
            return ClipboardOffer::mayHoldText(*mode);
        return offersData(source) && TextEdit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        // Qt asks the source again after any check of ours, and an owner that quit in between then
        // offers nothing: hand it a copy of what one read brought.
        const std::optional<QString> text = ClipboardOffer::textOnce(source);
        if (!text || text->isEmpty())
            return;
        QMimeData copy;
        copy.setText(*text);
        TextEdit::insertFromMimeData(&copy);
    }

private:
    static bool offersData(const QMimeData* source) { return source && !source->formats().isEmpty(); }
};
