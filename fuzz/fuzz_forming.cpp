// Sentence forming for a pupil: any template and any first name, checked against what forming
// promises whatever the text.
#include "FuzzSupport.h"
#include "SentenceForming.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const bool male = input.flags() & 1;
    const QString firstName = input.text();
    const QString sentence = input.rest();

    const QString formed = SentenceForming::KV_formSentence(sentence, male, firstName);
    if (sentence.isEmpty())
        fuzz::expectEqual("empty template", formed, QString());
    // Without spans and name marks there is nothing to fit.
    if (!sentence.contains(u'#') && !sentence.contains(u'_'))
        fuzz::expectEqual("plain text unchanged", formed, sentence);
    // Without a name the marks stay, and the spans alone decide.
    if (firstName.isEmpty() && !sentence.contains(u'#'))
        fuzz::expectEqual("no name, no span", formed, sentence);
    // A span never survives forming: every "#" is consumed, in pairs or with a dangling tail.
    if (!firstName.contains(u'#'))
        fuzz::expect("no # left", !formed.contains(u'#'));

    // One span on its own.
    const QString part = SentenceForming::KV_getPart(sentence, male);
    fuzz::expect("a part is a piece of its span", part.size() <= sentence.size());
    return 0;
}
