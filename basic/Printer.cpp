// PRINT's output rules; see Printer.h.

#include "basic/Printer.h"

#include <algorithm>
#include <cmath>

#include "basic/Numbers.h"
#include "runtime/Screen.h"
#include "runtime/Sounds.h"

namespace basic {
namespace {

constexpr int kZoneWidth = 14;
constexpr int kLastZoneColumn = 70;  // a comma from here on goes on to the next line
constexpr int kLongestSpc = 255;
constexpr char kBell = 7;

int Column() { return screenCursor->GetColumn(); }

// Moves the cursor on by `count` blanks, unspoken. Within the line only the cursor moves: a
// written line is blanks up to its end already.
void Blanks(int count) {
    if (count <= 0) return;
    const int column = Column();
    if (column + count <= kScreenWidth) {
        screenCursor->SetColumn(static_cast<uint8_t>(column + count));
        return;
    }
    printMode = 1;
    ScreenWrite(std::string(static_cast<std::size_t>(count), ' '));
}

// A text that begins with ";" keeps the game's pauses for its leading marks; any other is
// spoken at once and whole, so a classic program that prints dots is not slowed down.
void PrintPiece(const std::string& piece, uint8_t mode) {
    std::size_t first = 0;
    while (first < piece.size() && piece[first] == ' ') ++first;
    if (first < piece.size() && piece[first] == ';')
        PrintText(piece, mode);
    else
        PrintSpoken(piece, piece, mode);
}

}  // namespace

void PrintTextItem(const std::string& text, uint8_t mode) {
    std::string piece;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 32) {
            piece += c;
        } else if (c == kBell) {
            if (!piece.empty()) PrintPiece(piece, 1);
            piece.clear();
            Beep();
        }
    }
    if (!piece.empty() || mode == 0) PrintPiece(piece, mode);
}

void PrintNumberItem(double value, uint8_t mode) {
    const std::string shown = PrintedNumber(value);
    PrintSpoken(shown, SpokenNumber(shown, decimalSeparator), mode);
}

void Tab(double column) {
    const double to = std::trunc(column);
    Blanks((to >= 0 && to < 1e9 ? static_cast<int>(to) % kScreenWidth : 0) - Column());
}

void Spc(double count) {
    const double n = std::trunc(count);
    Blanks(n > 0 ? static_cast<int>(std::min<double>(n, kLongestSpc)) : 0);
}

void NextZone() {
    const int column = Column();
    if (column >= kLastZoneColumn)
        EndLine();
    else
        Blanks((column / kZoneWidth + 1) * kZoneWidth - column);
}

void EndLine() { PrintText(std::string(), 0); }

void SplitInputItems(const std::string& line, std::vector<std::string>& items) {
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::string item;
        if (i < line.size() && line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            item = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? line.size() : close + 1;
            while (i < line.size() && line[i] != ',') ++i;
        } else {
            const std::size_t comma = std::min(line.find(',', i), line.size());
            item = line.substr(i, comma - i);
            while (!item.empty() && item.back() == ' ') item.pop_back();
            i = comma;
        }
        items.push_back(item);
        if (i >= line.size()) return;
        ++i;  // the comma
    }
}

}  // namespace basic
