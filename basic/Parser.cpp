// Loading a program: each line is cut into tokens and parsed by recursive descent into the
// prepared form of Program.h. Names become slots, line numbers of GOTO, GOSUB and THEN
// become statement indexes, and each FOR learns where its loop ends. A fault is reported
// with the line it stands on, in the interface language.

#include "basic/Parser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>

#include "basic/Interpreter.h"
#include "basic/Program.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "runtime/cp1250.h"

namespace basic {
namespace {

enum class Kw : uint8_t {
    None,
    Print,
    Input,
    Let,
    If,
    Then,
    Else,
    Goto,
    Gosub,
    Return,
    For,
    To,
    Step,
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
    And,
    Or,
    Not,
    Mod,
    Inkey,
    Rnd,
    Time,
    Left,
    Val,
    Peek,
    Mid,
    Right,
    Len,
    Str,
    Chr,
    Asc,
    Int,
    Abs,
    Sgn,
    Sqr,
};

const std::unordered_map<std::string, Kw>& Keywords() {
    static const std::unordered_map<std::string, Kw> table = {
        {"PRINT", Kw::Print},   {"INPUT", Kw::Input},
        {"LET", Kw::Let},       {"IF", Kw::If},
        {"THEN", Kw::Then},     {"ELSE", Kw::Else},
        {"GOTO", Kw::Goto},     {"GOSUB", Kw::Gosub},
        {"RETURN", Kw::Return}, {"FOR", Kw::For},
        {"TO", Kw::To},         {"STEP", Kw::Step},
        {"NEXT", Kw::Next},     {"DIM", Kw::Dim},
        {"END", Kw::End},       {"STOP", Kw::Stop},
        {"REM", Kw::Rem},       {"CLS", Kw::Cls},
        {"SOUND", Kw::Sound},   {"BEEP", Kw::Beep},
        {"CLICK", Kw::Click},   {"RANDOMIZE", Kw::Randomize},
        {"AND", Kw::And},       {"OR", Kw::Or},
        {"NOT", Kw::Not},       {"MOD", Kw::Mod},
        {"INKEY$", Kw::Inkey},  {"RND", Kw::Rnd},
        {"TIME$", Kw::Time},    {"LEFT$", Kw::Left},
        {"VAL", Kw::Val},       {"PEEK", Kw::Peek},
        {"MID$", Kw::Mid},      {"RIGHT$", Kw::Right},
        {"LEN", Kw::Len},       {"STR$", Kw::Str},
        {"CHR$", Kw::Chr},      {"ASC", Kw::Asc},
        {"INT", Kw::Int},       {"ABS", Kw::Abs},
        {"SGN", Kw::Sgn},       {"SQR", Kw::Sqr},
    };
    return table;
}

enum class Tk : uint8_t { End, Number, Text, Name, Keyword, Symbol };

struct Token {
    Tk kind = Tk::End;
    Kw keyword = Kw::None;
    std::string text;  // name (upper case), text constant, symbol, or the word as written
    double value = 0;
};

// Symbols: single characters, and "<>", "<=", ">=" as one token each.
bool IsSymbolChar(char c) {
    switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
        case '=':
        case '<':
        case '>':
        case '(':
        case ')':
        case ',':
        case ';':
        case ':':
        case '?': return true;
        default: return false;
    }
}
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A load fault on the line being read; turned into LoadError with the line's number.
struct Fault {
    int text;
    std::string first;
};

// A character that does not belong here. One that shows as nothing (a control character,
// a no-break space, a soft hyphen, a code Windows-1250 leaves unused) is named by its code,
// or the message would seem to name nothing.
Fault Unexpected(char c) {
    const auto code = static_cast<unsigned char>(c);
    const bool invisible = code <= 0x20 || code == 0x7F || code == 0x81 || code == 0x83 || code == 0x88 ||
                           code == 0x90 || code == 0x98 || code == 0xA0 || code == 0xAD;
    if (!invisible) return Fault{kTextUnexpected, std::string(1, c)};
    static const char kHex[] = "0123456789ABCDEF";
    return Fault{kTextUnexpectedCharacter, std::string("0x") + kHex[code >> 4] + kHex[code & 15]};
}

std::vector<Token> Tokenize(const std::string& line, std::size_t start) {
    std::vector<Token> tokens;
    std::size_t i = start;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '\'') {
            break;  // a comment to the end of the line
        } else if (c == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) throw Fault{kTextUnclosedText, {}};
            if (close - i - 1 > kLongestText) throw Fault{kTextLiteralTooLong, {}};
            tokens.push_back({Tk::Text, Kw::None, line.substr(i + 1, close - i - 1), 0});
            i = close + 1;
        } else if (IsDigit(c) || (c == '.' && i + 1 < line.size() && IsDigit(line[i + 1]))) {
            std::size_t end = i;
            while (end < line.size() && IsDigit(line[end])) ++end;
            if (end < line.size() && line[end] == '.') {
                ++end;
                while (end < line.size() && IsDigit(line[end])) ++end;
            }
            if (end < line.size() && (line[end] == 'E' || line[end] == 'e')) {
                std::size_t exponent = end + 1;
                if (exponent < line.size() && (line[exponent] == '+' || line[exponent] == '-')) ++exponent;
                if (exponent < line.size() && IsDigit(line[exponent])) {
                    end = exponent;
                    while (end < line.size() && IsDigit(line[end])) ++end;
                }
            }
            const std::string digits = line.substr(i, end - i);
            tokens.push_back({Tk::Number, Kw::None, digits, std::strtod(digits.c_str(), nullptr)});
            i = end;
        } else if (IsLetter(c)) {
            std::size_t end = i;
            std::string word;
            while (end < line.size() && (IsLetter(line[end]) || IsDigit(line[end]) || line[end] == '_'))
                word += Upper(line[end++]);
            if (end < line.size() && line[end] == '$') {
                word += '$';
                ++end;
            }
            const auto keyword = Keywords().find(word);
            if (keyword == Keywords().end()) {
                tokens.push_back({Tk::Name, Kw::None, word, 0});
            } else if (keyword->second == Kw::Rem) {
                tokens.push_back({Tk::Keyword, Kw::Rem, word, 0});
                break;  // the rest of the line is the remark
            } else {
                tokens.push_back({Tk::Keyword, keyword->second, word, 0});
            }
            i = end;
        } else if (IsSymbolChar(c)) {
            std::string symbol(1, c);
            if (i + 1 < line.size() &&
                ((c == '<' && (line[i + 1] == '>' || line[i + 1] == '=')) || (c == '>' && line[i + 1] == '=')))
                symbol += line[i + 1];
            tokens.push_back({Tk::Symbol, Kw::None, symbol, 0});
            i += symbol.size();
        } else {
            throw Unexpected(c);
        }
    }
    tokens.push_back({Tk::End, Kw::None, {}, 0});
    return tokens;
}

// A jump whose line number is resolved once every line is known.
struct PendingJump {
    int32_t statement;
    int64_t toLine;
    int64_t fromLine;
};

class Parser {
public:
    std::shared_ptr<Program> program = std::make_shared<Program>();

    void line(int64_t number, std::vector<Token> tokens) {
        tokens_ = std::move(tokens);
        pos_ = 0;
        line_ = number;
        lineStarts_[number] = static_cast<int32_t>(program->statements.size());
        endOfLineJumps_.clear();
        if (at(Tk::End)) {
            add({St::Nop});
        } else {
            statements();
            if (!at(Tk::End)) throw Fault{kTextUnexpected, peek().text};
        }
        // IF's false branch and THEN's jump over ELSE continue with the next line.
        const auto next = static_cast<int32_t>(program->statements.size());
        for (int32_t index : endOfLineJumps_) program->statements[static_cast<std::size_t>(index)].target = next;
    }

    // Resolves the jumps and the ends of the FOR loops; a missing line is a fault of the
    // line that jumps.
    void finish() {
        for (const PendingJump& jump : jumps_) {
            const auto found = lineStarts_.find(jump.toLine);
            if (found == lineStarts_.end())
                throw LoadError(TextWith(kTextSyntaxError, std::to_string(jump.fromLine),
                                         TextWith(kTextNoSuchLine, std::to_string(jump.toLine))),
                                jump.fromLine);
            program->statements[static_cast<std::size_t>(jump.statement)].target = found->second;
        }
        auto& statements = program->statements;
        const auto count = static_cast<int32_t>(statements.size());
        for (int32_t i = 0; i < count; ++i) {
            if (statements[static_cast<std::size_t>(i)].kind != St::For) continue;
            // The NEXT that closes this loop, counting the loops opened and closed inside it.
            int depth = 1;
            for (int32_t j = i + 1; j < count && depth > 0; ++j) {
                const Stmt& s = statements[static_cast<std::size_t>(j)];
                if (s.kind == St::For) ++depth;
                if (s.kind != St::Next) continue;
                depth -= s.b == 0 ? 1 : s.b;
                if (depth <= 0) statements[static_cast<std::size_t>(i)].target = j + 1;
            }
        }
    }

private:
    // ---- tokens ----
    const Token& peek() const { return tokens_[pos_]; }
    bool at(Tk kind) const { return peek().kind == kind; }
    bool atKeyword(Kw keyword) const { return peek().kind == Tk::Keyword && peek().keyword == keyword; }
    bool atSymbol(const char* symbol) const { return peek().kind == Tk::Symbol && peek().text == symbol; }
    Token take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool acceptSymbol(const char* symbol) {
        if (!atSymbol(symbol)) return false;
        ++pos_;
        return true;
    }
    bool acceptKeyword(Kw keyword) {
        if (!atKeyword(keyword)) return false;
        ++pos_;
        return true;
    }
    void expectSymbol(const char* symbol) {
        if (!acceptSymbol(symbol)) throw Fault{kTextExpected, symbol};
    }
    void expectKeyword(Kw keyword, const char* word) {
        if (!acceptKeyword(keyword)) throw Fault{kTextExpected, word};
    }
    bool atStatementEnd() const { return at(Tk::End) || atSymbol(":") || atKeyword(Kw::Else); }

    // ---- building ----
    int32_t add(Stmt statement) {
        statement.line = line_;
        program->statements.push_back(statement);
        return static_cast<int32_t>(program->statements.size() - 1);
    }
    // Adds a node. Its depth (the longest way down to a leaf) is limited, so that neither
    // this parser nor the run's evaluation can run out of stack on a pathological line.
    int32_t expr(Expr node) {
        int depth = 0;
        const auto deeper = [&](int32_t child) {
            if (child >= 0) depth = std::max(depth, depths_[static_cast<std::size_t>(child)]);
        };
        if (node.op == Op::NumElement || node.op == Op::TextElement) {
            for (int32_t k = 0; k < node.b; ++k) deeper(program->indexes[static_cast<std::size_t>(node.a + k)]);
        } else if (node.op != Op::Number && node.op != Op::NumVar && node.op != Op::Text && node.op != Op::TextVar) {
            deeper(node.a), deeper(node.b), deeper(node.c);
        }
        if (++depth > kDeepestExpression) throw Fault{kTextTooDeeplyNested, {}};
        program->exprs.push_back(node);
        depths_.push_back(depth);
        return static_cast<int32_t>(program->exprs.size() - 1);
    }
    // Counts the parser's own nesting (parentheses, NOT, signs, IF after THEN) while it descends.
    struct Nesting {
        explicit Nesting(int& level) : level_(level) {
            if (++level_ > kDeepestExpression) throw Fault{kTextTooDeeplyNested, {}};
        }
        ~Nesting() { --level_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        int& level_;
    };
    bool isText(int32_t e) const { return program->exprs[static_cast<std::size_t>(e)].isText; }
    // `e` where a number is wanted (`wantText` false) or a text: a node that fails when it
    // runs if its type is the other one.
    int32_t typed(int32_t e, bool wantText) {
        if (isText(e) == wantText) return e;
        return expr({Op::TypeMismatch, wantText});
    }
    int32_t number(int32_t e) { return typed(e, false); }
    int32_t text(int32_t e) { return typed(e, true); }

    static int32_t Slot(std::map<std::string, int32_t>& slots, std::vector<std::string>& names,
                        const std::string& name) {
        const auto found = slots.find(name);
        if (found != slots.end()) return found->second;
        const auto slot = static_cast<int32_t>(names.size());
        names.push_back(name);
        slots.emplace(name, slot);
        return slot;
    }
    int32_t scalarSlot(const std::string& name) {
        return name.back() == '$' ? Slot(textSlots_, program->textNames, name)
                                  : Slot(numberSlots_, program->numberNames, name);
    }
    int32_t arraySlot(const std::string& name) {
        return name.back() == '$' ? Slot(textArraySlots_, program->textArrayNames, name)
                                  : Slot(numberArraySlots_, program->numberArrayNames, name);
    }

    void jumpTo(int32_t statement, int64_t toLine) { jumps_.push_back({statement, toLine, line_}); }
    int64_t lineNumber() {
        if (!at(Tk::Number)) throw Fault{kTextLineNumberExpected, {}};
        const Token t = take();
        if (t.value != std::floor(t.value) || t.value > 2147483647.0) throw Fault{kTextLineNumberExpected, {}};
        return static_cast<int64_t>(t.value);
    }

    // ---- statements ----
    void statements() {
        for (;;) {
            statement();
            if (!acceptSymbol(":")) return;
        }
    }

    void statement() {
        if (atStatementEnd()) {
            add({St::Nop});
            return;
        }
        if (at(Tk::Name)) {
            // A word that is neither a keyword nor followed by "=" or "(" is a misspelt statement.
            const Token& after = tokens_[pos_ + 1];
            if (after.kind != Tk::Symbol || (after.text != "=" && after.text != "("))
                throw Fault{kTextUnknownStatement, peek().text};
            assignment();
            return;
        }
        if (atSymbol("?")) {
            ++pos_;
            print();
            return;
        }
        if (!at(Tk::Keyword)) throw Fault{kTextUnknownStatement, peek().text};
        const Token keyword = take();
        switch (keyword.keyword) {
            case Kw::Print: print(); break;
            case Kw::Input: input(); break;
            case Kw::Let:
                if (!at(Tk::Name)) throw Fault{kTextVariableExpected, {}};
                assignment();
                break;
            case Kw::If: ifStatement(); break;
            case Kw::Goto: jumpTo(add({St::Goto}), lineNumber()); break;
            case Kw::Gosub: jumpTo(add({St::Gosub}), lineNumber()); break;
            case Kw::Return: add({St::Return}); break;
            case Kw::For: forStatement(); break;
            case Kw::Next: nextStatement(); break;
            case Kw::Dim: dim(); break;
            case Kw::End:
            case Kw::Stop: add({St::End}); break;
            case Kw::Rem: add({St::Nop}); break;
            case Kw::Cls: add({St::Cls}); break;
            case Kw::Beep: add({St::Beep}); break;
            case Kw::Randomize: add({St::Randomize}); break;
            case Kw::Click: {
                Stmt s{St::Click};
                s.a = number(expression());
                add(s);
                break;
            }
            case Kw::Sound: {
                Stmt s{St::Sound};
                s.a = number(expression());
                expectSymbol(",");
                s.b = number(expression());
                expectSymbol(",");
                s.c = number(expression());
                add(s);
                break;
            }
            default: throw Fault{kTextUnknownStatement, keyword.text};
        }
    }

    int32_t target(bool allowElement = true) {
        if (!at(Tk::Name)) throw Fault{kTextVariableExpected, {}};
        const std::string name = take().text;
        Target t;
        t.isText = name.back() == '$';
        if (allowElement && acceptSymbol("(")) {
            t.isElement = true;
            t.slot = arraySlot(name);
            indexList(t.firstIndex, t.indexCount);
        } else {
            t.slot = scalarSlot(name);
        }
        program->targets.push_back(t);
        return static_cast<int32_t>(program->targets.size() - 1);
    }

    // After "(": numeric expressions separated by commas, up to ")".
    void indexList(int32_t& first, int32_t& count) {
        std::vector<int32_t> list;
        do {
            list.push_back(number(expression()));
        } while (acceptSymbol(","));
        expectSymbol(")");
        first = static_cast<int32_t>(program->indexes.size());
        count = static_cast<int32_t>(list.size());
        program->indexes.insert(program->indexes.end(), list.begin(), list.end());
    }

    void assignment() {
        const int32_t t = target();
        expectSymbol("=");
        const Target& where = program->targets[static_cast<std::size_t>(t)];
        const bool wantText = where.isText;
        const int32_t value = typed(expression(), wantText);
        // A$ = A$ + x grows the text in place instead of copying it.
        const Expr& e = program->exprs[static_cast<std::size_t>(value)];
        if (wantText && !where.isElement && e.op == Op::Concat &&
            program->exprs[static_cast<std::size_t>(e.a)].op == Op::TextVar &&
            program->exprs[static_cast<std::size_t>(e.a)].slot == where.slot) {
            Stmt s{St::Append};
            s.slot = where.slot;
            s.b = e.b;
            add(s);
            return;
        }
        Stmt s{St::Let};
        s.a = t;
        s.b = value;
        add(s);
    }

    void print() {
        const auto first = static_cast<int32_t>(program->printItems.size());
        while (!atStatementEnd()) {
            int32_t item = -1;
            if (!atSymbol(";") && !atSymbol(",")) item = expression();
            uint8_t mode = 0;
            if (acceptSymbol(";"))
                mode = 1;
            else if (acceptSymbol(","))
                mode = 2;
            else if (!atStatementEnd())
                throw Fault{kTextExpected, ";"};
            program->printItems.push_back({item, mode});
            if (mode == 0) break;
        }
        Stmt s{St::Print};
        s.a = first;
        s.b = static_cast<int32_t>(program->printItems.size()) - first;
        if (s.b == 0) {  // PRINT alone: a new line
            program->printItems.push_back({-1, 0});
            s.b = 1;
        }
        add(s);
    }

    void input() {
        Stmt s{St::Input};
        if (at(Tk::Text)) {
            s.a = expr({Op::Text, true, -1, -1, -1, static_cast<int32_t>(program->texts.size())});
            program->texts.push_back(take().text);
            if (acceptSymbol(";"))
                s.b = 1;
            else if (acceptSymbol(","))
                s.b = 2;
            else
                throw Fault{kTextExpected, ";"};
        }
        s.c = static_cast<int32_t>(program->targets.size());
        std::vector<int32_t> list;
        do {
            list.push_back(target());
        } while (acceptSymbol(","));
        s.c = list.front();
        s.d = static_cast<int32_t>(list.size());
        add(s);
    }

    // THEN or ELSE followed by a line number or by statements.
    void branch() {
        if (at(Tk::Number))
            jumpTo(add({St::Goto}), lineNumber());
        else
            statements();
    }

    void ifStatement() {
        const Nesting nesting(nesting_);  // IF after THEN nests too
        Stmt s{St::If};
        s.a = expression();
        if (isText(s.a)) s.a = expr({Op::TypeMismatch, false});
        const int32_t ifIndex = add(s);
        if (acceptKeyword(Kw::Goto)) {
            jumpTo(add({St::Goto}), lineNumber());
        } else {
            expectKeyword(Kw::Then, "THEN");
            branch();
        }
        if (acceptKeyword(Kw::Else)) {
            const int32_t skipElse = add({St::Goto});  // the THEN part done: over the ELSE part
            endOfLineJumps_.push_back(skipElse);
            program->statements[static_cast<std::size_t>(ifIndex)].target =
                static_cast<int32_t>(program->statements.size());
            branch();
        } else {
            endOfLineJumps_.push_back(ifIndex);
        }
    }

    void forStatement() {
        if (!at(Tk::Name) || peek().text.back() == '$') throw Fault{kTextVariableExpected, {}};
        Stmt s{St::For};
        s.slot = scalarSlot(take().text);
        expectSymbol("=");
        s.a = number(expression());
        expectKeyword(Kw::To, "TO");
        s.b = number(expression());
        if (acceptKeyword(Kw::Step)) s.c = number(expression());
        add(s);
    }

    void nextStatement() {
        Stmt s{St::Next};
        s.a = static_cast<int32_t>(program->indexes.size());
        s.b = 0;
        if (at(Tk::Name)) {
            do {
                if (!at(Tk::Name) || peek().text.back() == '$') throw Fault{kTextVariableExpected, {}};
                program->indexes.push_back(scalarSlot(take().text));
                ++s.b;
            } while (acceptSymbol(","));
        }
        add(s);
    }

    void dim() {
        Stmt s{St::Dim};
        s.a = static_cast<int32_t>(program->dims.size());
        do {
            if (!at(Tk::Name)) throw Fault{kTextVariableExpected, {}};
            const std::string name = take().text;
            expectSymbol("(");
            DimItem item{name.back() == '$', arraySlot(name), 0, 0};
            indexList(item.firstIndex, item.indexCount);
            program->dims.push_back(item);
        } while (acceptSymbol(","));
        s.b = static_cast<int32_t>(program->dims.size()) - s.a;
        add(s);
    }

    // ---- expressions, lowest precedence first ----
    int32_t expression() {
        const Nesting nesting(nesting_);
        return orExpr();
    }

    int32_t binary(Op op, int32_t left, int32_t right) { return expr({op, false, number(left), number(right)}); }

    int32_t orExpr() {
        int32_t left = andExpr();
        while (acceptKeyword(Kw::Or)) left = binary(Op::Or, left, andExpr());
        return left;
    }
    int32_t andExpr() {
        int32_t left = notExpr();
        while (acceptKeyword(Kw::And)) left = binary(Op::And, left, notExpr());
        return left;
    }
    int32_t notExpr() {
        if (acceptKeyword(Kw::Not)) {
            const Nesting nesting(nesting_);
            return expr({Op::Not, false, number(notExpr())});
        }
        return comparison();
    }
    int32_t comparison() {
        int32_t left = additive();
        for (;;) {
            static const std::pair<const char*, int> kComparisons[] = {{"=", 0}, {"<>", 1}, {"<", 2},
                                                                       {">", 3}, {"<=", 4}, {">=", 5}};
            int which = -1;
            for (const auto& [symbol, index] : kComparisons)
                if (acceptSymbol(symbol)) {
                    which = index;
                    break;
                }
            if (which < 0) return left;
            const int32_t right = additive();
            const bool texts = isText(left);
            const Op op = static_cast<Op>(static_cast<int>(texts ? Op::TextEqual : Op::Equal) + which);
            left = expr({op, false, typed(left, texts), typed(right, texts)});
        }
    }
    int32_t additive() {
        int32_t left = term();
        for (;;) {
            if (acceptSymbol("+")) {
                const int32_t right = term();
                if (isText(left))
                    left = expr({Op::Concat, true, left, text(right)});
                else
                    left = binary(Op::Add, left, right);
            } else if (acceptSymbol("-")) {
                left = binary(Op::Subtract, left, term());
            } else {
                return left;
            }
        }
    }
    int32_t term() {
        int32_t left = unary();
        for (;;) {
            if (acceptSymbol("*"))
                left = binary(Op::Multiply, left, unary());
            else if (acceptSymbol("/"))
                left = binary(Op::Divide, left, unary());
            else if (acceptKeyword(Kw::Mod))
                left = binary(Op::Modulo, left, unary());
            else
                return left;
        }
    }
    int32_t unary() {
        if (acceptSymbol("-")) {
            const Nesting nesting(nesting_);
            return expr({Op::Negate, false, number(unary())});
        }
        if (acceptSymbol("+")) {
            const Nesting nesting(nesting_);
            return number(unary());
        }
        return power();
    }
    int32_t power() {
        int32_t left = primary();
        while (acceptSymbol("^")) {
            // the exponent may carry its own sign: 2 ^ -1
            int32_t right;
            if (acceptSymbol("-"))
                right = expr({Op::Negate, false, number(primary())});
            else
                right = primary();
            left = binary(Op::Power, left, right);
        }
        return left;
    }

    int32_t argument(bool wantText) { return typed(expression(), wantText); }

    int32_t primary() {
        const Token& t = peek();
        if (t.kind == Tk::Number) {
            take();
            return expr({Op::Number, false, -1, -1, -1, -1, t.value});
        }
        if (t.kind == Tk::Text) {
            program->texts.push_back(take().text);
            return expr({Op::Text, true, -1, -1, -1, static_cast<int32_t>(program->texts.size() - 1)});
        }
        if (t.kind == Tk::Name) {
            const std::string name = take().text;
            const bool textName = name.back() == '$';
            if (acceptSymbol("(")) {
                Expr e{textName ? Op::TextElement : Op::NumElement, textName};
                e.slot = arraySlot(name);
                indexList(e.a, e.b);
                return expr(e);
            }
            return expr({textName ? Op::TextVar : Op::NumVar, textName, -1, -1, -1, scalarSlot(name)});
        }
        if (acceptSymbol("(")) {
            const int32_t inner = expression();
            expectSymbol(")");
            return inner;
        }
        if (t.kind != Tk::Keyword) throw Fault{t.kind == Tk::End ? kTextExpressionExpected : kTextUnexpected, t.text};
        const Kw keyword = take().keyword;
        switch (keyword) {
            case Kw::Inkey: return expr({Op::Inkey, true});
            case Kw::Time: return expr({Op::Time, true});
            case Kw::Rnd: {
                Expr e{Op::Rnd, false};
                if (acceptSymbol("(")) {
                    e.a = argument(false);
                    expectSymbol(")");
                }
                return expr(e);
            }
            case Kw::Left:
            case Kw::Right:
            case Kw::Mid: {
                expectSymbol("(");
                Expr e{keyword == Kw::Left ? Op::Left : keyword == Kw::Right ? Op::Right : Op::Mid, true};
                e.a = argument(true);
                expectSymbol(",");
                e.b = argument(false);
                if (keyword == Kw::Mid && acceptSymbol(",")) e.c = argument(false);
                expectSymbol(")");
                return expr(e);
            }
            default: break;
        }
        struct Function {
            Kw keyword;
            Op op;
            bool textArgument, textResult;
        };
        static const Function kFunctions[] = {
            {Kw::Val, Op::Val, true, false},  {Kw::Peek, Op::Peek, false, false}, {Kw::Len, Op::Len, true, false},
            {Kw::Asc, Op::Asc, true, false},  {Kw::Int, Op::Int, false, false},   {Kw::Abs, Op::Abs, false, false},
            {Kw::Sgn, Op::Sgn, false, false}, {Kw::Sqr, Op::Sqr, false, false},   {Kw::Str, Op::Str, false, true},
            {Kw::Chr, Op::Chr, false, true},
        };
        for (const Function& f : kFunctions) {
            if (f.keyword != keyword) continue;
            expectSymbol("(");
            Expr e{f.op, f.textResult};
            e.a = argument(f.textArgument);
            expectSymbol(")");
            return expr(e);
        }
        throw Fault{kTextExpressionExpected, {}};
    }

    static constexpr int kDeepestExpression = 200;

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    std::vector<int> depths_;  // of each node in program->exprs
    int nesting_ = 0;
    int64_t line_ = 0;
    std::map<int64_t, int32_t> lineStarts_;
    std::vector<PendingJump> jumps_;
    std::vector<int32_t> endOfLineJumps_;
    std::map<std::string, int32_t> numberSlots_, textSlots_, numberArraySlots_, textArraySlots_;
};

std::string SyntaxMessage(int64_t line, const Fault& fault) {
    return TextWith(kTextSyntaxError, std::to_string(line), TextWith(fault.text, fault.first));
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string SourceToCp1250(std::string_view fileBytes) {
    if (fileBytes.substr(0, 3) == "\xEF\xBB\xBF") fileBytes.remove_prefix(3);
    return IsUtf8(fileBytes) ? Utf8ToCp1250(fileBytes) : std::string(fileBytes);
}

std::shared_ptr<const Program> Load(std::string_view source) {
    Parser parser;
    int64_t previous = -1;
    int64_t fileLine = 0;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        const std::string text(source.substr(start, end - start));
        start = end + 1;
        ++fileLine;
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        if (i == text.size()) continue;  // a blank line
        // The line number; a line without one is named by its place in the file.
        std::size_t digits = i;
        while (digits < text.size() && IsDigit(text[digits]) && digits - i < 11) ++digits;
        const int64_t number = digits > i ? std::stoll(text.substr(i, digits - i)) : -1;
        if (number < 0 || number > 2147483647 || (digits < text.size() && IsDigit(text[digits])))
            throw LoadError(SyntaxMessage(fileLine, {kTextLineNumberExpected, {}}), fileLine);
        if (number <= previous) throw LoadError(SyntaxMessage(number, {kTextLineOrder, {}}), number);
        previous = number;
        try {
            parser.line(number, Tokenize(text, digits));
        } catch (const Fault& fault) {
            throw LoadError(SyntaxMessage(number, fault), number);
        }
    }
    parser.finish();
    return parser.program;
}

std::shared_ptr<const Program> LoadFile(const std::string& path) {
    // A program is a few pages of text; anything far larger is not one.
    constexpr std::streamoff kLargestProgram = 16 << 20;
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    if (file) {
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        file.seekg(0);
        if (size >= 0 && size <= kLargestProgram) {
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            if (!file.bad()) return Load(SourceToCp1250(bytes));
        }
    }
    throw LoadError(TextWith(kTextCannotRead, Utf8ToCp1250(path)), -1);
}

}  // namespace basic
