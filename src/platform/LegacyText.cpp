#include "LegacyText.h"

#include <cmath>
#include <limits>

namespace legacy {

double valDouble(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const int digitsStart = i;
    // isDigit alone also accepts other scripts' digits; the unicode check keeps the scan to 0-9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    bool any = i > digitsStart;
    if (i < n && text[i] == u'.') {
        int j = i + 1;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        // The point counts only with a digit on one side: "5." and ".5" parse, while a lone "."
        // gives 0.
        if (j > i + 1 || any) {
            any = any || j > i + 1;
            i = j;
        }
    }
    if (!any)
        return 0.0;
    // An exponent is taken only with digits after it: "3e" and "3e+" both read as 3.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const int expDigits = j;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        if (j > expDigits)
            i = j;
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    if (!ok || std::isnan(v))
        return 0.0;
    return v;
}

std::int32_t Val(const QString& text)
{
    const double v = valDouble(text);
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    // For example, "3e9" gives 2147483647, and "-2.7" truncates to -2.
    if (v >= hi)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= lo)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::trunc(v));
}

QString NthField(const QString& text, const QString& separator, int index)
{
    if (index < 1 || separator.isEmpty())
        return {};
    // Empty fields stay: field 3 of "a,,b" at "," is "b".
    const QStringList parts = text.split(separator);
    return index <= parts.size() ? parts.at(index - 1) : QString();
}

int CountFields(const QString& text, const QString& separator)
{
    if (text.isEmpty())
        return 0;
    if (separator.isEmpty())
        return 1;
    // Fields are cut where the separator ends, so occurrences that overlap count once (as NthField splits).
    int count = 1;
    // For example, "aaa" at "aa" matches once, giving 2 fields.
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, at + separator.size()))
        ++count;
    return count;
}

QString Format(double value, const QString& pattern)
{
    // Integer patterns made of '#' and '0', and one decimal form ("##.#") whose point is shown as
    // the German decimal comma.
    const qsizetype point = pattern.indexOf(u'.');
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);
    int places = 0;
    int requiredPlaces = 0;
    for (QChar c : fractionPattern) {
        if (c == u'#' || c == u'0')
            ++places;
        if (c == u'0')
            ++requiredPlaces;
    }
    int required = 0;
    for (QChar c : integerPattern)
        if (c == u'0')
            ++required;

    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    QString digits;
    QString fraction;
    // Above 1e15 the scaled product nears the range where doubles stop holding every integer, so
    // only the rounded whole part is shown, with no fraction.
    if (magnitude * std::pow(10.0, places) >= 1e15) {
        digits = QString::number(std::round(magnitude), 'f', 0);
    } else {
        // For example, 3.14159 with "##.##" gives scale 100, scaled 314, digits "3" and fraction
        // "14", so the result is "3,14".
        const qint64 scale = qint64(std::llround(std::pow(10.0, places)));
        const qint64 scaled = std::llround(magnitude * double(scale));
        digits = QString::number(scaled / scale);
        if (places > 0) {
            fraction = QString::number(scaled % scale).rightJustified(places, u'0');
            // Optional places ('#') drop their trailing zeros.
            while (fraction.size() > requiredPlaces && fraction.endsWith(u'0'))
                fraction.chop(1);
        }
    }
    if (digits == QLatin1String("0") && required == 0)
        digits.clear();
    while (digits.size() < required)
        digits.prepend(u'0');
    if (!fraction.isEmpty()) {
        // ",5" would read as a typo: a fraction always gets its leading zero.
        if (digits.isEmpty())
            digits = QStringLiteral("0");
        digits += u',' + fraction;
    }
    // There is no sign without digits: -0.3 with "#" rounds to nothing and gives "".
    if (negative && !digits.isEmpty())
        digits.prepend(u'-');
    return digits;
}

QString Str(double value)
{
    // 'g' drops trailing zeros and never uses the locale's decimal comma.
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // For example, 12345678 gives "1.234568e+07".
    return QString::number(value, 'g', 7);
}

} // namespace legacy
