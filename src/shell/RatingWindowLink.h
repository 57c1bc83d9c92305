#pragma once
#include "RecoveryCopies.h"

#include <QString>

class QWidget;

// What the shell needs of a conduct-grade rating window, which lives in a library above the shell.
// main() registers a factory with App::setRatingWindowFactory; every call makes a new window.
class RatingWindowLink {
  public:
    virtual ~RatingWindowLink() = default;
    virtual QWidget* widget() = 0;
    // The window's pupil document (its field f).
    virtual void setFile(const QString& path) = 0;
    // The pupil document the window shows and saves to; empty for a pupil not yet saved.
    virtual QString documentFile() const { return QString(); }
    // Reads the pupil document into the window and fills its list.
    virtual void openDocument(const QString& path) = 0;
    // Fills the criteria list of a new pupil.
    virtual void initListBox() = 0;
    // A copy of the pupil goes to the recovery folder, kept until the window is saved or its changes
    // are discarded: a few seconds after a change, and at once when the program is told to end.
    // Does nothing for a window without unsaved changes.
    virtual void writeRecoveryCopy() {}
    // Shows a copy left by an earlier run: unsaved, bound to its origin (may be empty), owning the copy.
    virtual void restoreRecoveryCopy(const RecoveryCopies::Copy& /*copy*/) {}
};
