#include "platform/BrailleCells.h"

#include <QString>
#include <cstring>
#include <liblouis/liblouis.h>

#include "runtime/cp1250.h"

namespace {

constexpr BrailleCell kUnknownCell = 0xFF;
constexpr int kCzechBase = 1000, kEnglishBase = 2000;
constexpr int kFirstPrintable = 32;

// The one cell liblouis gives the character `ch` on its own, or -1 when it gives none or
// several.
int SingleCell(const char* table, widechar ch) {
    widechar out[16];
    int inLength = 1, outLength = 16;
    if (!lou_translateString(table, &ch, &inLength, out, &outLength, nullptr, nullptr, dotsIO)) return -1;
    return outLength == 1 ? (out[0] & 0xFF) : -1;
}

}  // namespace

CellTable ComputerBrailleCells(int languageBase) {
    const char* table = ComputerBrailleTable(languageBase);
    const char* czech = ComputerBrailleTable(kCzechBase);
    CellTable cells{};  // control characters stay blank
    for (int byte = kFirstPrintable; byte < 256; ++byte) {
        const QString text = QString::fromStdString(Cp1250ToUtf8(std::string(1, static_cast<char>(byte))));
        if (text.size() != 1) {
            cells[byte] = kUnknownCell;
            continue;
        }
        const widechar ch = text[0].unicode();
        int cell = SingleCell(table, ch);
        if (cell < 0 && std::strcmp(table, czech) != 0) cell = SingleCell(czech, ch);
        cells[byte] = cell < 0 ? kUnknownCell : static_cast<BrailleCell>(cell);
    }
    return cells;
}

const char* ComputerBrailleTable(int languageBase) {
    // liblouis has no Slovak computer braille table; the Czech one writes every Slovak letter.
    return languageBase == kEnglishBase ? "en-us-comp8-ext.utb" : "cs-comp8.utb";
}

std::vector<BrailleCell> TextToCells(const std::string& cp1250, const CellTable& cells) {
    std::vector<BrailleCell> out;
    out.reserve(cp1250.size());
    for (const char c : cp1250) out.push_back(cells[static_cast<unsigned char>(c)]);
    return out;
}
