#pragma once
// Windows-1250 <-> UTF-8 conversion, the one place where the program's byte strings meet
// Unicode (Qt, the speech service, the source files).

#include <string>
#include <string_view>

std::string Cp1250ToUtf8(std::string_view text);
// Characters that Windows-1250 lacks become '?'.
std::string Utf8ToCp1250(std::string_view text);
// For names that come from outside (voice names): a character that Windows-1250 lacks
// becomes its nearest Latin spelling ("Bokmål" -> "Bokmal", "Māori" -> "Maori"), and '?'
// only when there is none.
std::string Utf8ToCp1250Nearest(std::string_view text);
