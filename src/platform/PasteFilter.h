#pragma once
#include <QObject>

// Keeps every editable line edit and spin box of the program, Qt's dialogs and the lists' cell
// editors included, from waiting for the program that owns the clipboard: on X11 each question
// about its data goes to that program, and Qt waits up to 5 s for each answer. A paste asks it
// once and pastes only text; a context menu opens without asking it (LineEditMenu).
// Multi-line fields guard themselves (PasteGuarded).
class PasteFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasteFilter)
public:
    // Watches the whole application from now on; once, however often it is called.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PasteFilter(QObject* parent);
};
