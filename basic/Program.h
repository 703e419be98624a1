#pragma once
// The prepared form of a BASIC program, shared by the loader (Parser.cpp) and the runner
// (Interpreter.cpp): flat tables of statements and expression nodes that refer to each
// other by index, variables resolved to slots, jumps resolved to statement indexes. Nothing
// of the program's text is read again while it runs.

#include <cstdint>
#include <string>
#include <vector>

namespace basic {

// The longest text a program holds, in a constant or built while it runs.
constexpr std::size_t kLongestText = 65535;

// Expression nodes. Whether a node gives a number or a text is fixed when it is loaded.
enum class Op : uint8_t {
    // numbers
    Number,      // value
    NumVar,      // slot
    NumElement,  // slot = array, a = first index expression in `indexes`, b = count
    Negate,      // a
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Power,  // a, b
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,  // a, b numbers
    TextEqual,
    TextNotEqual,
    TextLess,
    TextGreater,
    TextLessEqual,
    TextGreaterEqual,  // a, b texts
    Not,
    And,
    Or,
    Rnd,  // a, or -1 for RND alone
    Val,
    Peek,
    Len,
    Asc,
    Int,
    Abs,
    Sgn,
    Sqr,  // a
    Sin,
    Cos,
    Tan,
    Atn,
    Log,
    Exp,  // a
    // a user function of DEF FN: slot = its index in `functions`, a = first argument in
    // `indexes`, b = count; a text one when the name ends in "$"
    FnNumber,
    FnText,
    // texts
    Text,         // slot = index into `texts`
    TextVar,      // slot
    TextElement,  // slot = array, a = first index, b = count
    Concat,       // a, b
    Inkey,
    Time,
    Left,
    Right,  // a text, b count
    Mid,    // a text, b start, c count or -1
    Str,
    Chr,  // a
    // a text met a number where the other was wanted: an error when it runs
    TypeMismatch,
};

struct Expr {
    Op op;
    bool isText;
    int32_t a = -1, b = -1, c = -1;
    int32_t slot = -1;
    double value = 0;
};

// Where an assignment, INPUT or FOR stores: a plain variable or an array element.
struct Target {
    bool isText = false;
    bool isElement = false;
    int32_t slot = -1;
    int32_t firstIndex = -1, indexCount = 0;  // into `indexes`
};

enum class St : uint8_t {
    Nop,     // REM, an empty line
    Print,   // a = first item in `printItems`, b = count
    Input,   // a = prompt text expression or -1, b = prompt mode, c = first target in `targets`, d = count
    Let,     // a = target, b = expression
    Append,  // text variable slot += expression b (A$ = A$ + x)
    If,      // a = condition; target = where to go when it is false
    Goto,    // target (or kNoSuchLine: slot = the missing line)
    Gosub,   // target, as GOTO; returns to the next statement
    Return,
    For,   // slot = number variable, a = start, b = limit, c = step or -1; target = after its NEXT or -1
    Next,  // a = first variable in `indexes` (slots), b = count (0: the innermost loop)
    Dim,   // a = first array in `dims`, b = count
    End,
    Cls,
    Sound,  // a note, b duration, c set
    Beep,
    Click,  // a
    Randomize,
    On,       // a = index expression, b = first line in `jumps`, c = count, d = 1 for GOSUB
    Read,     // c = first target in `targets`, d = count
    Restore,  // a = the first DATA item to read next
    Trace,    // TRON (a = 1) and TROFF (a = 0)
};

struct Stmt {
    St kind = St::Nop;
    int32_t a = -1, b = -1, c = -1, d = -1;
    int32_t slot = -1;
    int32_t target = -1;
    int64_t line = 0;  // the program line it stands on
};

struct PrintItem {
    enum Kind : uint8_t { Value, Tab, Spc };
    int32_t expr;  // -1: nothing before the separator
    uint8_t mode;  // 0 new line, 1 stay, 2 next zone
    Kind kind = Value;
};

// A jump's target: a statement index, or kNoSuchLine when the line it names does not exist,
// which is an error only when the jump is taken.
constexpr int32_t kNoSuchLine = -2;

// One item of the DATA statements, in the program's order.
struct DataItem {
    std::string text;  // without its quotes
    bool quoted;
    int64_t line;
};

// DEF FNx(params) = expression.
struct UserFunction {
    std::string name;             // "FNA", "FNB$"
    int32_t body = -1;            // expression; -1 until its DEF is met
    std::vector<int32_t> params;  // number or text variable slots (by the name's "$")
    std::vector<bool> paramIsText;
};

struct DimItem {
    bool isText;
    int32_t slot;
    int32_t firstIndex, indexCount;  // the bounds' expressions in `indexes`
};

// Where a statement stands in the program's text, for the debugger; a run without one never
// reads it.
struct StatementSource {
    int32_t text = -1;            // the source line, in Program::lineTexts
    uint32_t begin = 0, end = 0;  // the statement's characters in it
    // A jump the parser adds (THEN's or ELSE's line number, the way over ELSE): it has the
    // text of the IF it belongs to, and a debugger is not asked about it.
    bool added = false;
};

struct Program {
    std::vector<Stmt> statements;
    std::vector<Expr> exprs;
    std::vector<std::string> texts;  // text constants
    std::vector<int32_t> indexes;    // expression lists (array indexes, DIM bounds), NEXT's slots
    std::vector<Target> targets;
    std::vector<PrintItem> printItems;
    std::vector<DimItem> dims;
    std::vector<int32_t> jumps;      // ON's targets (statement indexes or kNoSuchLine)
    std::vector<int64_t> jumpLines;  // the line each ON target names, for its message
    std::vector<DataItem> data;
    std::vector<UserFunction> functions;
    // Variable names by slot, upper case (for messages and tests).
    std::vector<std::string> numberNames, textNames, numberArrayNames, textArrayNames;
    // For the debugger: each statement's place in the text, and the source lines as read.
    std::vector<StatementSource> sources;
    std::vector<std::string> lineTexts;
};

}  // namespace basic
