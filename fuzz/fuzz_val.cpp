// Val and the other legacy text services over any text.
#include "FuzzSupport.h"
#include "LegacyText.h"

#include <cmath>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const int flags = input.flags();
    const QString separator = input.text();
    const QString text = input.rest();

    const double d = legacy::valDouble(text);
    fuzz::expect("valDouble is a number", !std::isnan(d));
    const std::int32_t v = legacy::Val(text);
    // Val is the number cut to an integer, saturated, never an overflow.
    const double cut = std::trunc(d);
    std::int32_t expected;
    if (cut >= double(std::numeric_limits<std::int32_t>::max()))
        expected = std::numeric_limits<std::int32_t>::max();
    else if (cut <= double(std::numeric_limits<std::int32_t>::min()))
        expected = std::numeric_limits<std::int32_t>::min();
    else
        expected = std::int32_t(cut);
    fuzz::expect("Val is valDouble cut and saturated", v == expected);
    // Reading its own text gives the number back.
    fuzz::expect("Val of its own text", legacy::Val(QString::number(v)) == v);
    // A text that is nothing but a short integer reads as that integer.
    bool isInt = false;
    const int asInt = text.toInt(&isInt);
    if (isInt && !text.isEmpty() && text.size() <= 10 && (text.front().isDigit() || text.front() == u'-') &&
        text.back().isDigit())
        fuzz::expect("plain integer", v == asInt);

    // Fields: counting and picking agree with each other.
    const int count = legacy::CountFields(text, separator);
    fuzz::expect("CountFields >= 0", count >= 0);
    if (!separator.isEmpty() && count > 0) {
        QString joined;
        for (int i = 1; i <= count; ++i)
            joined += (i > 1 ? separator : QString()) + legacy::NthField(text, separator, i);
        fuzz::expectEqual("fields join to the text", joined, text);
        fuzz::expectEqual("past the last field", legacy::NthField(text, separator, count + 1), QString());
    }

    // Number formats: the digits of the rounded number, padded to the required zeros.
    const QString pattern =
        (flags & 1) ? QStringLiteral("00") : ((flags & 2) ? QStringLiteral("###") : QStringLiteral("##"));
    const QString formatted = legacy::Format(d, pattern);
    if (std::fabs(d) < 1e15 && !formatted.isEmpty())
        fuzz::expect("Format reads back", legacy::valDouble(formatted) == std::round(std::fabs(d)) * (d < 0 ? -1 : 1));
    return 0;
}
