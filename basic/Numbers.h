#pragma once
// Numbers as the classic programs print them: at most 7 significant digits, no 0 before the
// point, the E+ form for large and small values, and always "." as the decimal point, so
// what PRINT and STR$ write, VAL and INPUT read back. Values stay doubles inside.

#include <string>

namespace basic {

// STR$: a blank (or the minus) before the digits: " 12", "-.5", " 1.5E+07".
std::string NumberText(double value);
// What PRINT writes: the STR$ text and a blank after it.
std::string PrintedNumber(double value);
// How the voice says a printed number: without its blanks, with the language's decimal
// separator (`separator`) and a 0 before it: " .5 " is said as "0,5" in Czech.
std::string SpokenNumber(const std::string& printed, char separator);

}  // namespace basic
