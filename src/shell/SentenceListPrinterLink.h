#pragma once

class QWidget;

// What the sentence window needs of the sentence-list printer, which lives in a library above the
// shell. main() registers its accessor with App::setSentenceListPrinterAccessor.
class SentenceListPrinterLink
{
public:
    virtual ~SentenceListPrinterLink() = default;
    virtual QWidget* widget() = 0;
    // Whether the print takes the Du-form sentences; read when printing, not when opening.
    virtual void setUseDuSentences(bool useDu) = 0;
};
