#pragma once
// PRINT's output rules as the old books have them, over the runtime's screen and speech:
// numbers with their blanks, zones of 14 columns, TAB and SPC, the bell, texts spoken whole
// (only a text that begins with ";" keeps the game's pauses), and the items of a typed
// INPUT line. `mode` is the runtime's print mode: 0 ends the line, 1 stays.

#include <cstdint>
#include <string>
#include <vector>

namespace basic {

// A text item: CHR$(7) plays the beep, other characters below 32 are not written.
void PrintTextItem(const std::string& text, uint8_t mode);
// A number item: " 12 " on the screen, "12" said the language's way.
void PrintNumberItem(double value, uint8_t mode);
// TAB(column): on to the column (from 0) when the cursor is before it; never back.
void Tab(double column);
// SPC(count): count blanks, at most 255.
void Spc(double count);
// The comma: on to the next zone; from column 70 on, the next line.
void NextZone();
// The end of the line.
void EndLine();
// The items of a typed INPUT line, appended to `items`: separated by commas; one in double
// quotes is the text between them and may hold commas; blanks around an item go.
void SplitInputItems(const std::string& line, std::vector<std::string>& items);

}  // namespace basic
