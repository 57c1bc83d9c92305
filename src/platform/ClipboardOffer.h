#pragma once
#include <QClipboard>

#include <optional>

class QMimeData;

// What the clipboard or the selection offers, learnt without hanging on the program that owns
// it: on X11 every question about its data goes to that program, and Qt waits up to 5 s for each
// answer, so an owner that hangs (stopped, or busy saving) would freeze whoever asks.
namespace ClipboardOffer {

// Whether a paste may bring text, told without asking the owner: this program's own data, or on
// X11 whether anybody owns it at all. An owner that then offers no text gets a paste of nothing.
bool mayHoldText(QClipboard::Mode mode = QClipboard::Clipboard);

// Whether the owner offers text: asks it once. Qt's own reads ask again for every text format
// while an owner has not answered; after a yes they read the data straight away.
bool offersText(QClipboard::Mode mode = QClipboard::Clipboard);

// The text source offers, read once: none when it offers no text. Its formats are asked once and
// the text only after a yes, as every question goes to the owner again, and one that has left
// in between answers with nothing where Qt's own readers expect something.
std::optional<QString> textOnce(const QMimeData* source);

// Where source is held when it is what the clipboard or the selection holds now; none for other
// data, such as a drop's.
std::optional<QClipboard::Mode> heldIn(const QMimeData* source);

} // namespace ClipboardOffer
