#pragma once
// The value of one digit character, as the number readers of the settings file, the
// braille table and the built-in VAL read them: -1 for a character that is not a digit.

inline int DecimalDigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

inline bool IsDecimalDigit(char c) { return DecimalDigitValue(c) >= 0; }

inline int HexDigitValue(char c) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return DecimalDigitValue(c);
}
