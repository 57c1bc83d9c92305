#pragma once
#include <QString>

// Fits a sentence template to one pupil: "#male/female#" spans, "_" for the first name and "_s"
// for the name's possessive. Pure text work; no database, settings or state.
class SentenceForming
{
public:
    // firstAlternative chooses the male wording of every span; an empty first name replaces nothing.
    static QString KV_formSentence(const QString& sentence, bool firstAlternative, const QString& firstName);
    // One span as collected, with its opening and closing "#": the chosen alternative.
    static QString KV_getPart(const QString& span, bool firstAlternative);
};
