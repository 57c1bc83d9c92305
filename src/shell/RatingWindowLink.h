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
    // Whether the window holds changes not saved to its document.
    virtual bool hasUnsavedChanges() const { return false; }
    // Reads a copy left by an earlier run into this new, still hidden window, without a word to the
    // teacher: unsaved, bound to its origin (may be empty), owning the copy from the start. False when
    // it was not read: with the reason in whyNot when the copy is damaged, with whyNot empty when this
    // window cannot show any (the copy stays). names gets the pupil's first name and surname.
    virtual bool takeRecoveryCopy(const RecoveryCopies::Copy& /*copy*/, QString* /*names*/, QString* /*whyNot*/)
    {
        return false;
    }
    // Shows the window with the copy it took, and says what the teacher must know about it.
    virtual void showRecoveryCopy() {}
    // Shows the notice that the copies cannot be written (rich text), or hides it when text is empty.
    virtual void showCopyNotice(const QString& /*text*/) {}
};
