#pragma once
#include <functional>
#include <utility>

class Schueler;

// The printed conduct-grade form lives in a library above the rating window. main() registers how
// the rating window's "Drucken..." (filled) and "Leerformular drucken..." (blank) reach it.
namespace kopfnotenform {

using PrintFunction = std::function<void(const Schueler& record, bool withData)>;

inline PrintFunction& printFunctionSlot()
{
    static PrintFunction function;
    return function;
}

inline void setPrintFunction(PrintFunction function)
{
    printFunctionSlot() = std::move(function);
}

// Prints the record's form, filled or blank; nothing happens when no form is registered.
inline void print(const Schueler& record, bool withData)
{
    if (const PrintFunction& function = printFunctionSlot())
        function(record, withData);
}

} // namespace kopfnotenform
