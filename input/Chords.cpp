#include "input/Chords.h"

#include <algorithm>

#include "input/BrailleTables.h"
#include "runtime/KeyTable.h"

std::string chordDots;
std::string currentPrefix;
std::string savedPrefix;

namespace {
// The dot keys F D S J K L carry dots 1 to 6.
constexpr int kDotKeys[6] = {70, 68, 83, 74, 75, 76};
constexpr char kCapitalPrefix[] = "#cap";
}  // namespace

std::string ReadChord() {
    std::string dots;
    for (int dot = 0; dot < 6; ++dot)
        if (GetKeyState(kDotKeys[dot]) & 0x80) dots += static_cast<char>('1' + dot);
    if (!dots.empty()) return dots;
    currentPrefix.clear();
    return (GetKeyState(vk::Space) & 0x80) ? " " : "";
}

std::string ChordToText(const std::string& dots) {
    if (dots == " ") {
        currentPrefix.clear();
        return " ";
    }
    const int prefixes = std::min<int>(prefixCount, kPrefixCapacity);
    for (int i = 0; i < prefixes; ++i) {
        if (prefixTable[i].dots == dots) {
            currentPrefix = prefixTable[i].name;
            return "";
        }
    }
    const int characters = std::min<int>(charCount, kCharCapacity);
    for (int i = 0; i < characters; ++i) {
        const brlchartype& entry = charTable[i];
        if (entry.dots == dots && entry.prefix == currentPrefix) {
            if (currentPrefix == kCapitalPrefix) currentPrefix.clear();
            return entry.text;
        }
    }
    return "";
}
