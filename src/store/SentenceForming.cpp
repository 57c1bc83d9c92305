#include "SentenceForming.h"

#include "LegacyText.h"

QString SentenceForming::KV_formSentence(const QString& sentence, bool firstAlternative, const QString& firstName)
{
    if (sentence.isEmpty())
        return {};
    QString result;
    QString span;
    bool inSpan = false;
    for (const QChar c : sentence) {
        if (c == u'#') {
            span += c;
            if (inSpan) {
                inSpan = false;
                result += KV_getPart(span, firstAlternative);
                span.clear();
            } else {
                inSpan = true;
            }
        } else if (inSpan) {
            span += c;
        } else {
            result += c;
        }
    }
    // A span still open at the end is dropped with everything after its "#".
    if (!firstName.isEmpty()) {
        // One letter-case rule for the name's last letter and the "_s" mark: names typed in
        // capitals ("JONAS") take the apostrophe as well.
        if (firstName.endsWith(u's', Qt::CaseInsensitive) && result.contains(QStringLiteral("_s"), Qt::CaseInsensitive))
            result.replace(QStringLiteral("_s"), QStringLiteral("_'"), Qt::CaseInsensitive);
        // One pass: the inserted names are not searched again.
        result.replace(QChar(u'_'), firstName);
    }
    return result;
}

QString SentenceForming::KV_getPart(const QString& span, bool firstAlternative)
{
    QString inner = span;
    if (inner.startsWith(u'#'))
        inner.remove(0, 1);
    if (inner.endsWith(u'#'))
        inner.chop(1);
    return legacy::NthField(inner, QStringLiteral("/"), firstAlternative ? 1 : 2);
}
