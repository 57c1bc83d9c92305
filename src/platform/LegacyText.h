#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

// Text services of the old platform that the program relies on, with their exact rules.
namespace legacy {

// Leading number of a text: optional blanks, optional sign, digits, an optional fraction and
// exponent; 0 when the text does not start with a number. Saturates instead of overflowing.
double valDouble(const QString& text);

// The leading number as a 32-bit integer (fraction cut off), saturating at the 32-bit limits.
std::int32_t Val(const QString& text);

// 1-based field of a text split at a separator; empty when there is no such field.
QString NthField(const QString& text, const QString& separator, int index);

// Number of fields of a text split at a separator; 0 for an empty text.
int CountFields(const QString& text, const QString& separator);

// Formats a number with a picture pattern: '#' is an optional digit, '0' a required digit.
// "##" gives "7" for 7, "00" gives "07", "###" gives "" for 0.
QString Format(double value, const QString& pattern);

// The old number-to-text conversion of a real: "." as decimal point, up to 7 significant digits,
// no trailing zeros, exponent form only for very large or small numbers. 0.5 gives "0.5", 2.0 "2".
QString Str(double value);

// The platform line end inside the program.
inline const QString& EndOfLine()
{
    static const QString eol(QChar(u'\n'));
    return eol;
}

} // namespace legacy
