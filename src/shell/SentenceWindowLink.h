#pragma once

class QWidget;

// What the shell needs of the sentence window, which lives in a library above the shell.
// main() registers the accessor with App::setSentenceWindowAccessor.
class SentenceWindowLink
{
public:
    virtual ~SentenceWindowLink() = default;
    virtual QWidget* widget() = 0;
    virtual bool getContent(int classNo) = 0;
    virtual void ShowTargetProcessName() = 0;
    virtual void ShowBusyGettingTargetName() = 0;
    virtual void UpdateListFont() = 0;
    // Fetches the number entry's sentence again (after the database or the Du form changed).
    virtual void updateSentence2Number() = 0;
    // Completes a cell edit still open in the sentence list; called before the database changes.
    virtual void savePendingSentenceEdit() = 0;
};
