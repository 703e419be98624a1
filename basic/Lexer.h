#pragma once
// Cutting a program line into tokens. A line is read in one of two ways:
// - whole words: a word of letters, digits and "_" (and a closing "$") is one token, a
//   keyword when the table has it, else a name; "SCORE" and "TOTAL" are names;
// - touching words, as the old tokenizers read them: a keyword is recognised wherever it
//   begins, also inside a longer word, so "FORI=1TO9" is FOR I = 1 TO 9.
// The parser reads each statement by whole words first and only when that fails by touching
// words (see Parser.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "basic/Keywords.h"

namespace basic {

enum class Tk : uint8_t { End, Number, Text, Name, Keyword, Symbol, Data };

struct Token {
    Tk kind = Tk::End;
    const Keyword* keyword = nullptr;  // for Tk::Keyword
    std::string text;                  // name (upper case), text constant, symbol, DATA's raw text, the keyword
    double value = 0;
    std::size_t offset = 0;  // where it starts in the line
};

// A load fault on the line being read, named by its text number and detail.
struct Fault {
    int text;
    std::string first;
};

enum class Reading : uint8_t { WholeWords, TouchingWords };

// The tokens of `line` from `start` on, ending with a Tk::End token. Throws Fault.
std::vector<Token> Tokenize(const std::string& line, std::size_t start, Reading reading);

}  // namespace basic
