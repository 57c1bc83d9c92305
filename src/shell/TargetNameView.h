#pragma once

class QAbstractButton;

// A window besides the sentence window that shows the target application's name and the link
// lock (the rating windows). App finds them among the open top-level windows, so a window only
// has to inherit this next to its QWidget base.
class TargetNameView {
  public:
    virtual ~TargetNameView() = default;

    // Shows the stored target name in the window's TargetProcNameField.
    virtual void ShowTargetProcessName() = 0;
    // The window's LockBevelButton; may be null while the window is being built.
    virtual QAbstractButton* lockButton() = 0;
};
