// The table of the language's words; see Keywords.h.

#include "basic/Keywords.h"

#include <cstring>

namespace basic {
namespace {

using enum Role;

// Each entry gives a name, its Kw, its Role and, for functions, its Op, a flag, the argument
// letters and a help text. Entries that are not functions use Op::TypeMismatch as their Op. The
// flag is true exactly for the names that end in $. The argument string uses T and N, for example
// "T,N|N" for MID$. Because KeywordAtStart takes the longest match, the order here does not decide
// between GO and GOTO.
constexpr Keyword kTable[] = {
    // statements
    {"PRINT", Kw::Print, Statement, Op::TypeMismatch, false, "", "writes texts and numbers, and speaks them"},
    {"INPUT", Kw::Input, Statement, Op::TypeMismatch, false, "", "asks the user for texts or numbers"},
    {"LET", Kw::Let, Statement, Op::TypeMismatch, false, "", "gives a variable a value"},
    {"IF", Kw::If, Statement, Op::TypeMismatch, false, "", "runs statements or jumps when a condition holds"},
    {"GOTO", Kw::Goto, Statement, Op::TypeMismatch, false, "", "jumps to a line"},
    {"GOSUB", Kw::Gosub, Statement, Op::TypeMismatch, false, "", "calls a subroutine"},
    {"GO", Kw::Go, Statement, Op::TypeMismatch, false, "", "GO TO and GO SUB, the same as GOTO and GOSUB"},
    {"RETURN", Kw::Return, Statement, Op::TypeMismatch, false, "", "comes back from a subroutine"},
    {"ON", Kw::On, Statement, Op::TypeMismatch, false, "", "jumps to one line of a list, chosen by a number"},
    {"FOR", Kw::For, Statement, Op::TypeMismatch, false, "", "starts a counted loop"},
    {"NEXT", Kw::Next, Statement, Op::TypeMismatch, false, "", "ends a counted loop"},
    {"DIM", Kw::Dim, Statement, Op::TypeMismatch, false, "", "makes arrays"},
    {"DATA", Kw::Data, Statement, Op::TypeMismatch, false, "", "holds values for READ"},
    {"READ", Kw::Read, Statement, Op::TypeMismatch, false, "", "takes the next values of DATA"},
    {"RESTORE", Kw::Restore, Statement, Op::TypeMismatch, false, "", "makes READ start again"},
    {"DEF", Kw::Def, Statement, Op::TypeMismatch, false, "", "defines a function FN"},
    {"END", Kw::End, Statement, Op::TypeMismatch, false, "", "ends the program"},
    {"STOP", Kw::Stop, Statement, Op::TypeMismatch, false, "", "ends the program"},
    {"REM", Kw::Rem, Statement, Op::TypeMismatch, false, "", "a remark"},
    {"CLS", Kw::Cls, Statement, Op::TypeMismatch, false, "", "clears the screen"},
    {"SOUND", Kw::Sound, Statement, Op::TypeMismatch, false, "", "plays a tone"},
    {"BEEP", Kw::Beep, Statement, Op::TypeMismatch, false, "", "plays a beep"},
    {"CLICK", Kw::Click, Statement, Op::TypeMismatch, false, "", "plays a click"},
    {"RANDOMIZE", Kw::Randomize, Statement, Op::TypeMismatch, false, "", "starts RND from the clock"},
    {"TRON", Kw::Tron, Statement, Op::TypeMismatch, false, "", "writes and says each line's number as it runs"},
    {"TROFF", Kw::Troff, Statement, Op::TypeMismatch, false, "", "stops writing the line numbers"},
    // words inside statements
    {"THEN", Kw::Then, Word},
    {"ELSE", Kw::Else, Word},
    {"TO", Kw::To, Word},
    {"STEP", Kw::Step, Word},
    // operators
    {"AND", Kw::And, Operator},
    {"OR", Kw::Or, Operator},
    {"NOT", Kw::Not, Operator},
    {"MOD", Kw::Mod, Operator},
    // functions
    {"INKEY$", Kw::Function, Function, Op::Inkey, true, "", "the last key pressed"},
    {"RND", Kw::Function, Function, Op::Rnd, false, "|N", "a random number from 0 up to 1"},
    {"TIME$", Kw::Function, Function, Op::Time, true, "", "the time of day"},
    {"LEFT$", Kw::Function, Function, Op::Left, true, "T,N", "the first characters of a text"},
    {"RIGHT$", Kw::Function, Function, Op::Right, true, "T,N", "the last characters of a text"},
    {"MID$", Kw::Function, Function, Op::Mid, true, "T,N|N", "a part of a text"},
    {"LEN", Kw::Function, Function, Op::Len, false, "T", "the length of a text"},
    {"VAL", Kw::Function, Function, Op::Val, false, "T", "the number written in a text"},
    {"STR$", Kw::Function, Function, Op::Str, true, "N", "a number as a text"},
    {"CHR$", Kw::Function, Function, Op::Chr, true, "N", "the character of a code"},
    {"ASC", Kw::Function, Function, Op::Asc, false, "T", "the code of a character"},
    {"INT", Kw::Function, Function, Op::Int, false, "N", "the whole number at or below a number"},
    {"ABS", Kw::Function, Function, Op::Abs, false, "N", "a number without its sign"},
    {"SGN", Kw::Function, Function, Op::Sgn, false, "N", "the sign of a number"},
    {"SQR", Kw::Function, Function, Op::Sqr, false, "N", "the square root"},
    {"SIN", Kw::Function, Function, Op::Sin, false, "N", "the sine of an angle in radians"},
    {"COS", Kw::Function, Function, Op::Cos, false, "N", "the cosine of an angle in radians"},
    {"TAN", Kw::Function, Function, Op::Tan, false, "N", "the tangent of an angle in radians"},
    {"ATN", Kw::Function, Function, Op::Atn, false, "N", "the angle in radians of a tangent"},
    {"LOG", Kw::Function, Function, Op::Log, false, "N", "the natural logarithm"},
    {"EXP", Kw::Function, Function, Op::Exp, false, "N", "e to the power of a number"},
    {"PEEK", Kw::Function, Function, Op::Peek, false, "N", "a byte of the memory image"},
    // functions of PRINT
    {"TAB", Kw::Tab, PrintFunction, Op::TypeMismatch, false, "N", "in PRINT: on to a column"},
    {"SPC", Kw::Spc, PrintFunction, Op::TypeMismatch, false, "N", "in PRINT: blanks"},
};

// Compares the first length characters of text with word. Only the a–z of text are upper-cased, so
// word must be written in capitals, as every table name is. Other characters such as $ must match
// exactly. Too short a text fails before any index is read, so "LEF" never matches LEFT$.
bool SameUpper(std::string_view text, const char* word, std::size_t length) {
    if (text.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

// The span views the static table itself, in table order, so it stays valid for the whole program
// and needs no copy.
std::span<const Keyword> Keywords() { return kTable; }

// Exact, case-sensitive match by linear scan. "PRINT" finds its entry, but "print" or "PRINT "
// give null, unlike KeywordAtStart, which ignores case.
const Keyword* FindKeyword(std::string_view word) {
    for (const Keyword& k : kTable)
        if (word == k.name) return &k;
    return nullptr;
}

// Finds the longest keyword that text begins with, ignoring case. Nothing after the match is
// checked, so "gosub100" yields GOSUB and "TOTAL" yields TO. If no keyword fits, the result is
// null.
const Keyword* KeywordAtStart(std::string_view text) {
    const Keyword* best = nullptr;
    std::size_t bestLength = 0;
    // Every entry is tried. For "GOTO 10", GO (2 letters) is taken first, then GOTO (4) replaces
    // it. TO does not fit because text starts with G.
    for (const Keyword& k : kTable) {
        const std::size_t length = std::strlen(k.name);
        // The strict > keeps the earlier entry when two names of equal length both fit. No two
        // table names are equal, so only a longer name can replace the best so far.
        if (length > bestLength && SameUpper(text, k.name, length)) best = &k, bestLength = length;
    }
    return best;
}

}  // namespace basic
