#pragma once
#include <QList>
#include <QString>

class RecoveryCopyLock;

// Copies of pupils with unsaved ratings, kept current a few seconds after each change and written
// again when the program is told to end, so no end of the program loses more than those seconds.
// Each copy "<id>.kvk" is a plain pupil document; "<id>.path" beside it holds, on its first line,
// what the window knew of its document's contents and, after it, the document the window was
// bound to (empty for a pupil never saved). The next start offers them back; a copy whose window
// still runs is locked by it ("<id>.lock", RecoveryCopyLock) and left alone.
namespace RecoveryCopies {

struct Copy
{
    QString path;        // the copy
    QString origin;      // the window's own document, empty when it had none
    QString originState; // what the window had read or written of origin (the window's own notation)
};

// $XDG_STATE_HOME/kvsatzpult/recovery, with ~/.local/state when XDG_STATE_HOME is unset or relative.
// The copies hold pupils' ratings: the folder and everything in it are the owner's alone.
QString folder();

// Where a window's copy goes: copy when the window has one already, else a new name. Records origin
// and originState (one line) beside it, unless the record holds them already, and creates the folder;
// empty, with the reason in errorText, when that failed. With lock, the copy is locked by it before
// anything of it is written.
QString prepare(const QString& copy, const QString& origin, const QString& originState, QString* errorText = nullptr,
                RecoveryCopyLock* lock = nullptr);

// Writes the pupil document of a copy, readable by the owner alone; false with the reason in errorText.
bool write(const QString& copy, const QByteArray& document, QString* errorText = nullptr);

// Whether the name of copy's record is taken by something that is no file of ours (a FIFO, a folder, a
// link): no record can be written there, so the copy needs a new name to be kept current.
bool recordBlocked(const QString& copy);

// The copies left in the folder, oldest first; copies of windows still running, here or in another
// program, are not among them. A killed save's leftovers are cleared first, an origin record whose
// copy was never written goes, and of two byte-equal copies of one document the older goes. A record
// that is no regular file or holds no absolute path leaves the copy without origin.
QList<Copy> list();

// Removes a copy, its origin record and its lock file (a record that is no regular file is not ours
// to remove). A copy locked by a running window stays, unless own is that window's lock, which is let
// go afterwards.
void remove(const QString& copy, RecoveryCopyLock* own = nullptr);

// Renames a copy that could not be read, and its record, to names list() does not take, so it is
// offered no more and nothing is deleted unseen. The copy's new path, empty when the rename failed.
QString setAside(const QString& copy);

// The ending by which a copy set aside is found in the folder, ".kvk.unlesbar" or with a number after
// it; aside is what setAside answered. The random name before it tells the teacher nothing.
QString asideEnding(const QString& aside);

// How messages name a copy's pupil: "von Anna Muster (Schülerdokument „anna.kvk“)", or "eines Schülers
// ohne Namen (noch nie gesichert)"; names are first name and surname from the copy. Very long names
// are shortened in their middle with "…".
QString describe(const QString& names, const QString& origin);

} // namespace RecoveryCopies
