#pragma once
// The built-in table of the program's own texts: 133 texts in Czech (1000 + N), English
// (2000 + N) and Slovak (3000 + N), held as Windows-1250 byte strings.

#include <string>
#include <utility>
#include <vector>

class TextTable {
public:
    // Text N of the language `base`; empty when the table has no such entry.
    static std::string GetText(int base, int number);
    // (text 0, base) for base 1000, 2000, ... while text 0 of that base exists.
    static std::vector<std::pair<std::string, int>> ListLanguages();
};

// Text N in the current language (`languageBase`).
std::string Text(int number);
// Text N with "%1" replaced by `first` and "%2" by `second` (the message texts of the BASIC
// interpreter, whose word order differs between the languages).
std::string TextWith(int number, const std::string& first, const std::string& second = {});
