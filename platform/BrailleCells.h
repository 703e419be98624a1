#pragma once
// The program's Windows-1250 text as 8-dot computer braille: one cell per character, so the
// cells line up with the screen's columns. Dot n is bit n-1 of a cell. The cells come from
// liblouis's computer braille table of the interface language, read once per language.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using BrailleCell = uint8_t;

// The liblouis table of the language with this `languageBase` (1000 Czech, 2000 English,
// 3000 Slovak).
const char* ComputerBrailleTable(int languageBase);

using CellTable = std::array<BrailleCell, 256>;

// The cell of every Windows-1250 character, read from the table (a few milliseconds: the
// caller keeps it). A character that the language's table writes with more than one cell
// (an escape) takes its cell from the Czech table, which holds every letter of the code
// page; one that neither table has shows all eight dots.
CellTable ComputerBrailleCells(int languageBase);

std::vector<BrailleCell> TextToCells(const std::string& cp1250, const CellTable& cells);
