#pragma once
// Six-key braille chord entry: the dot string of the keys held down, and its translation
// through the braille table with the prefix state.

#include <string>

extern std::string chordDots;      // the dot string read at the last key press
extern std::string currentPrefix;  // the active prefix name, or empty
extern std::string savedPrefix;    // the input dialog's committed prefix

std::string ReadChord();
std::string ChordToText(const std::string& dots);
