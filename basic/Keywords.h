#pragma once
// The one table of the language's words: every statement, every function and every word that
// only stands inside them (THEN, TO, AND ...). The lexer finds keywords in it, the parser
// reads a function's arguments by its entry, the evaluator has one case per function, and the
// guide's list of words is checked against it. A new function is one entry here and one
// case in the evaluator.

#include <cstdint>
#include <span>
#include <string_view>

#include "basic/Program.h"

namespace basic {

enum class Kw : uint8_t {
    None,
    // statements
    Print,
    Input,
    Let,
    If,
    Goto,
    Gosub,
    Go,
    Return,
    For,
    Next,
    Dim,
    End,
    Stop,
    Rem,
    Cls,
    Sound,
    Beep,
    Click,
    Randomize,
    On,
    Data,
    Read,
    Restore,
    Def,
    Tron,
    Troff,
    // words inside statements and expressions
    Then,
    Else,
    To,
    Step,
    And,
    Or,
    Not,
    Mod,
    // functions of expressions (their Op is in the table)
    Function,
    // functions that stand only in PRINT
    Tab,
    Spc,
};

enum class Role : uint8_t { Statement, Word, Operator, Function, PrintFunction };

struct Keyword {
    const char* name;  // as written, upper case; "$" ends the name of a text function
    Kw kw;
    Role role;
    // Functions: the node, its result, and its arguments, one letter each: N a number, T a
    // text; an argument after "|" may be left out ("N" for CHR$, "T,N|N" for MID$, "|N" for
    // RND, which also stands without brackets). Empty: no brackets at all (INKEY$).
    Op op = Op::TypeMismatch;
    bool textResult = false;
    const char* arguments = "";
    // What the guide's list says of it.
    const char* summary = "";
};

// The whole table, in the guide's order.
std::span<const Keyword> Keywords();
// The entry of a word (upper case, with its "$"); null when it is no keyword.
const Keyword* FindKeyword(std::string_view word);
// The longest keyword that the text begins with, as the old tokenizers read a line whose
// words touch each other; null when none does.
const Keyword* KeywordAtStart(std::string_view text);

}  // namespace basic
