// The parser; see Parser.h. Each statement on a line is read by whole words first; when that
// fails it is read again as the old tokenizers read touching words ("FORI=1TO9",
// "IFA<2THEN270", "REMARKABLE"), and only when both fail is the first reading's fault
// reported. So the names of today's programs that hold a keyword ("SCORE", "TOTAL") keep
// working, and the old programs' lines read as they were meant.

#include "basic/Parser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"

namespace basic {
namespace {

// One limit serves both the parser's recursion (the Nesting counter) and the depth of the stored
// expression trees (expr).
constexpr int kDeepestExpression = 200;

// Counts the parser's own nesting (parentheses, NOT, signs, IF after THEN) while it descends.
class Nesting {
public:
    // The level is shared by reference with the parser's nesting_. Each guard adds one for the
    // time its scope lasts, and the destructor gives it back when that scope is left, whether by
    // return or by throw.
    explicit Nesting(int& level) : level_(level) {
        if (++level_ > kDeepestExpression) throw Fault{kTextTooDeeplyNested, {}};
    }
    ~Nesting() { --level_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& level_;
};

// A name's slot is its index in names: the first use of a name appends it, and later uses return
// the same index.
int32_t Slot(std::map<std::string, int32_t>& slots, std::vector<std::string>& names, const std::string& name) {
    const auto found = slots.find(name);
    if (found != slots.end()) return found->second;
    const auto slot = static_cast<int32_t>(names.size());
    names.push_back(name);
    slots.emplace(name, slot);
    return slot;
}

// "FN" alone is not a function name; "FNA" and "FNX$" are.
bool IsFunctionName(const std::string& name) { return name.size() > 2 && name.compare(0, 2, "FN") == 0; }

std::string Trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r')) --last;
    return text.substr(first, last - first);
}

}  // namespace

Parser::Parser() : program_(std::make_shared<Program>()) {}

// ---- lines ----

void Parser::line(int64_t number, const std::string& text, std::size_t start) {
    // The line is kept in text_ because relex tokenizes it again later from a token's offset.
    text_ = text;
    tokens_ = Tokenize(text_, start, Reading::WholeWords);
    reading_ = Reading::WholeWords;
    pos_ = 0;
    line_ = number;
    program_->lineTexts.push_back(text);
    // emplace keeps the first entry for a number, which here is the first statement of the line.
    // lineData_ records how many DATA items came before the line, for RESTORE.
    lineStarts_.emplace(number, static_cast<int32_t>(program_->statements.size()));
    lineData_.emplace(number, program_->data.size());
    endOfLineJumps_.clear();
    // An empty line still gets a statement, so a jump to its number has somewhere to land.
    if (at(Tk::End))
        add({St::Nop});
    else
        topStatements();
    // IF's false branch and THEN's jump over ELSE continue with the next line.
    const auto next = static_cast<int32_t>(program_->statements.size());
    // After the line is read, the size of statements is the index of the next line's first
    // statement, and every IF or skip-over-ELSE of this line continues there.
    for (int32_t index : endOfLineJumps_) program_->statements[static_cast<std::size_t>(index)].target = next;
}

std::shared_ptr<Program> Parser::finish() {
    // Jumps are resolved only here, once every line's start is known, so a jump may name a later
    // line. A missing line gives kNoSuchLine. For GOTO and GOSUB, slot keeps the number as
    // written.
    for (const PendingJump& jump : pending_) {
        const auto found = lineStarts_.find(jump.toLine);
        const int32_t where = found == lineStarts_.end() ? kNoSuchLine : found->second;
        if (jump.statement >= 0) {
            Stmt& s = program_->statements[static_cast<std::size_t>(jump.statement)];
            s.target = where;
            s.slot = static_cast<int32_t>(jump.toLine);
        } else {
            program_->jumps[static_cast<std::size_t>(jump.onTarget)] = where;
        }
    }
    for (const auto& [statement, toLine] : restores_) {
        const auto found = lineData_.lower_bound(toLine);
        program_->statements[static_cast<std::size_t>(statement)].a =
            static_cast<int32_t>(found == lineData_.end() ? program_->data.size() : found->second);
    }
    auto& statements = program_->statements;
    const auto count = static_cast<int32_t>(statements.size());
    // Each FOR's target becomes the statement after the NEXT that closes it. With FOR I, FOR J and
    // NEXT J,I, both loops see depth reach 0 at that NEXT, because b = 2 closes two loops. A bare
    // NEXT (b 0) closes one. A FOR without a NEXT keeps its target.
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
    return program_;
}

// ---- tokens ----

bool Parser::atKeyword(Kw keyword) const { return peek().kind == Tk::Keyword && peek().keyword->kw == keyword; }

bool Parser::acceptSymbol(const char* symbol) {
    if (!atSymbol(symbol)) return false;
    ++pos_;
    return true;
}

bool Parser::acceptKeyword(Kw keyword) {
    if (!atKeyword(keyword)) return false;
    ++pos_;
    return true;
}

void Parser::expectSymbol(const char* symbol) {
    if (!acceptSymbol(symbol)) throw Fault{kTextExpected, symbol};
}

void Parser::expectKeyword(Kw keyword, const char* word) {
    if (!acceptKeyword(keyword)) throw Fault{kTextExpected, word};
}

// The tokens from `fromToken` on read again, the other way.
void Parser::relex(std::size_t fromToken, Reading reading) {
    // Tokens before fromToken are kept, and the rest is tokenized again from the line text at that
    // token's offset. Parsing then resumes at the same position.
    std::vector<Token> rest = Tokenize(text_, tokens_[fromToken].offset, reading);
    tokens_.resize(fromToken);
    tokens_.insert(tokens_.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    pos_ = fromToken;
    reading_ = reading;
}

// ---- building ----

Parser::Mark Parser::mark() const {
    // The mark records the sizes of every list that only grows. It copies functions and
    // functionSlots_ whole, because a DEF overwrites an existing entry instead of appending one.
    const Program& p = *program_;
    return {p.statements.size(),    p.exprs.size(),   p.texts.size(), p.indexes.size(), p.targets.size(),
            p.printItems.size(),    p.dims.size(),    p.jumps.size(), p.data.size(),    pending_.size(),
            endOfLineJumps_.size(), restores_.size(), p.functions,    functionSlots_};
}

// sources and depths_ run parallel to statements and exprs, and jumpLines to jumps, so each is cut
// to the same size as its partner.
void Parser::undo(const Mark& m) {
    Program& p = *program_;
    p.statements.resize(m.statements);
    p.sources.resize(m.statements);
    p.exprs.resize(m.exprs);
    depths_.resize(m.exprs);
    p.texts.resize(m.texts);
    p.indexes.resize(m.indexes);
    p.targets.resize(m.targets);
    p.printItems.resize(m.printItems);
    p.dims.resize(m.dims);
    p.jumps.resize(m.jumps);
    p.jumpLines.resize(m.jumps);
    p.data.resize(m.data);
    pending_.resize(m.pending);
    endOfLineJumps_.resize(m.endOfLine);
    restores_.resize(m.restores);
    p.functions = m.functions;
    functionSlots_ = m.functionSlots;
}

int32_t Parser::add(Stmt statement) {
    // The source stays empty here; statement() fills it in once the statement's text span is
    // known.
    statement.line = line_;
    program_->statements.push_back(statement);
    program_->sources.emplace_back();
    return static_cast<int32_t>(program_->statements.size() - 1);
}

int32_t Parser::addedJump() {
    const int32_t index = add({St::Goto});
    // added marks a jump the parser made itself (THEN 100, or the skip over ELSE), not one written
    // as GOTO.
    program_->sources.back().added = true;
    return index;
}

// Adds a node. Its depth (the longest way down to a leaf) is limited, so that neither this
// parser nor the run's evaluation can run out of stack on a pathological line.
int32_t Parser::expr(Expr node) {
    // Leaves get depth 1 and each node is one deeper than its deepest child. Example: -(-(1))
    // gives Number 1, Negate 2, Negate 3. Children with negative indices are ignored.
    int depth = 0;
    const auto deeper = [&](int32_t child) {
        if (child >= 0) depth = std::max(depth, depths_[static_cast<std::size_t>(child)]);
    };
    // For arrays and FN calls, the children are the b index entries from a on; Number, Text and
    // variables have no children to follow.
    if (node.op == Op::NumElement || node.op == Op::TextElement || node.op == Op::FnNumber || node.op == Op::FnText) {
        for (int32_t k = 0; k < node.b; ++k) deeper(program_->indexes[static_cast<std::size_t>(node.a + k)]);
    } else if (node.op != Op::Number && node.op != Op::NumVar && node.op != Op::Text && node.op != Op::TextVar) {
        deeper(node.a), deeper(node.b), deeper(node.c);
    }
    if (++depth > kDeepestExpression) throw Fault{kTextTooDeeplyNested, {}};
    program_->exprs.push_back(node);
    depths_.push_back(depth);
    return static_cast<int32_t>(program_->exprs.size() - 1);
}

// `e` where a number is wanted (`wantText` false) or a text: a node that fails when it runs
// if its type is the other one.
int32_t Parser::typed(int32_t e, bool wantText) {
    // The choice uses the type known while parsing. The replaced subtree stays in exprs, but
    // nothing refers to it any more.
    if (isText(e) == wantText) return e;
    return expr({Op::TypeMismatch, wantText});
}

int32_t Parser::scalarSlot(const std::string& name) {
    // The "$" picks a separate table, and arrays have tables of their own, so A, A$, A() and A$()
    // are four different slots.
    return name.back() == '$' ? Slot(textSlots_, program_->textNames, name)
                              : Slot(numberSlots_, program_->numberNames, name);
}

int32_t Parser::arraySlot(const std::string& name) {
    return name.back() == '$' ? Slot(textArraySlots_, program_->textArrayNames, name)
                              : Slot(numberArraySlots_, program_->numberArrayNames, name);
}

// An FN used before its DEF gets a slot here with body -1; the later DEF fills the same slot.
int32_t Parser::functionSlot(const std::string& name) {
    const auto found = functionSlots_.find(name);
    if (found != functionSlots_.end()) return found->second;
    const auto slot = static_cast<int32_t>(program_->functions.size());
    program_->functions.push_back({name, -1, {}, {}});
    functionSlots_.emplace(name, slot);
    return slot;
}

int64_t Parser::lineNumber() {
    if (!at(Tk::Number)) throw Fault{kTextLineNumberExpected, {}};
    const Token t = take();
    // Only a whole number up to 2147483647 is accepted, so "GOTO 10.5" fails. A minus sign is a
    // separate symbol, so a negative number never reaches this point.
    if (t.value != std::floor(t.value) || t.value > 2147483647.0) throw Fault{kTextLineNumberExpected, {}};
    return static_cast<int64_t>(t.value);
}

// ---- statements ----

// The statements written straight on the line, each read by whole words and, failing that,
// by touching words.
void Parser::topStatements() {
    for (;;) {
        // The mark and the first token let a failed statement be undone and read again.
        const Mark before = mark();
        const std::size_t first = pos_;
        const auto readOne = [this] {
            statement();
            // A statement counts as read only when ":" or the end of the line follows. "FORI=1TO9"
            // by whole words parses as FORI = 1 and then stops at the name TO9, which sends it to
            // the second reading.
            if (!at(Tk::End) && !atSymbol(":")) throw Fault{kTextUnexpected, peek().text};
        };
        try {
            readOne();
        } catch (const Fault& fault) {
            // A fault in the second reading must not be retried again, so it is passed on as it
            // is.
            if (reading_ != Reading::WholeWords) throw;
            undo(before);
            try {
                relex(first, Reading::TouchingWords);
                readOne();
            } catch (const Fault&) {
                // When both readings fail, the whole-words fault is the one reported.
                throw fault;
            }
        }
        if (!atSymbol(":")) return;
        // After a statement read by touching words, the tokens from ":" on are read again by whole
        // words, so the next statement starts with the preferred reading.
        if (reading_ != Reading::WholeWords) relex(pos_, Reading::WholeWords);
        ++pos_;
    }
}

// Statements after THEN or ELSE are read in the current reading with no retry. The loop stops at
// anything but ":", such as ELSE, which the enclosing IF then takes; so ELSE belongs to the
// nearest IF.
void Parser::statements() {
    for (;;) {
        statement();
        if (!acceptSymbol(":")) return;
    }
}

// One statement as written; the statements it adds (an IF's, and those of its THEN and ELSE
// parts that have no text of their own) get its text.
void Parser::statement() {
    // Nested statement() calls finish first and set their own spans. This call therefore labels
    // only what is still unlabelled: the IF itself and the jumps the parser added. end is the
    // offset of the token after the statement, such as ":" or End.
    const std::size_t first = program_->statements.size();
    const auto begin = static_cast<uint32_t>(peek().offset);
    statementAsWritten();
    const auto end = static_cast<uint32_t>(peek().offset);
    const auto text = static_cast<int32_t>(program_->lineTexts.size() - 1);
    for (std::size_t i = first; i < program_->sources.size(); ++i) {
        StatementSource& source = program_->sources[i];
        if (source.text < 0) source.text = text, source.begin = begin, source.end = end;
    }
}

void Parser::statementAsWritten() {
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
    // "?" is short for PRINT.
    if (acceptSymbol("?")) {
        print();
        return;
    }
    // A keyword such as THEN or a function name cannot start a statement.
    if (!at(Tk::Keyword) || peek().keyword->role != Role::Statement) throw Fault{kTextUnknownStatement, peek().text};
    keywordStatement(take().keyword->kw);
}

void Parser::keywordStatement(Kw keyword) {
    switch (keyword) {
        case Kw::Print: print(); break;
        case Kw::Input: input(); break;
        case Kw::Let:
            if (!at(Tk::Name)) throw Fault{kTextVariableExpected, {}};
            assignment();
            break;
        case Kw::If: ifStatement(); break;
        case Kw::Goto: go(false); break;
        case Kw::Gosub: go(true); break;
        case Kw::Go:
            if (acceptKeyword(Kw::To)) {
                go(false);
            } else if (at(Tk::Name) && peek().text == "SUB") {
                take();
                go(true);
            } else {
                throw Fault{kTextExpected, "TO"};
            }
            break;
        case Kw::Return: add({St::Return}); break;
        case Kw::On: onStatement(); break;
        case Kw::For: forStatement(); break;
        case Kw::Next: nextStatement(); break;
        case Kw::Dim: dim(); break;
        case Kw::Data: data(take().text); break;
        case Kw::Read: readStatement(); break;
        case Kw::Restore: restoreStatement(); break;
        case Kw::Def: def(); break;
        case Kw::End:
        // END and STOP become the same statement.
        case Kw::Stop: add({St::End}); break;
        case Kw::Rem: add({St::Nop}); break;
        case Kw::Cls: add({St::Cls}); break;
        case Kw::Beep: add({St::Beep}); break;
        case Kw::Randomize: add({St::Randomize}); break;
        case Kw::Tron:
        case Kw::Troff: {
            Stmt s{St::Trace};
            s.a = keyword == Kw::Tron ? 1 : 0;
            add(s);
            break;
        }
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
        default: throw Fault{kTextUnknownStatement, {}};
    }
}

// The statement is added before its line number is read; if that read fails, topStatements undoes
// the statement.
void Parser::go(bool gosub) { jumpTo(add({gosub ? St::Gosub : St::Goto}), lineNumber()); }

int32_t Parser::target() {
    // FN names cannot be assigned to, read into or used as loop variables.
    if (!at(Tk::Name) || IsFunctionName(peek().text)) throw Fault{kTextVariableExpected, {}};
    const std::string name = take().text;
    Target t;
    t.isText = name.back() == '$';
    if (acceptSymbol("(")) {
        t.isElement = true;
        t.slot = arraySlot(name);
        indexList(t.firstIndex, t.indexCount);
    } else {
        t.slot = scalarSlot(name);
    }
    program_->targets.push_back(t);
    return static_cast<int32_t>(program_->targets.size() - 1);
}

// After "(": numeric expressions separated by commas, up to ")".
void Parser::indexList(int32_t& first, int32_t& count) {
    // The indices are first collected here because an index such as B(1) inside A(B(1)) appends
    // its own entries while it is read. Only after the closing ")" is the block appended, so it
    // stays contiguous.
    std::vector<int32_t> list;
    do {
        list.push_back(number(expression()));
    } while (acceptSymbol(","));
    expectSymbol(")");
    first = static_cast<int32_t>(program_->indexes.size());
    count = static_cast<int32_t>(list.size());
    program_->indexes.insert(program_->indexes.end(), list.begin(), list.end());
}

void Parser::assignment() {
    const int32_t t = target();
    expectSymbol("=");
    const Target where = program_->targets[static_cast<std::size_t>(t)];
    const int32_t value = typed(expression(), where.isText);
    // A$ = A$ + x grows the text in place instead of copying it.
    const Expr& e = program_->exprs[static_cast<std::size_t>(value)];
    // Only A$ = A$ + x with the same plain text variable on the left of the "+" qualifies; A$ = B$
    // + A$ and element targets go through Let.
    if (where.isText && !where.isElement && e.op == Op::Concat &&
        program_->exprs[static_cast<std::size_t>(e.a)].op == Op::TextVar &&
        program_->exprs[static_cast<std::size_t>(e.a)].slot == where.slot) {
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

// Items with ";" (stay), "," (next zone) or nothing between them (stay, as classic
// programs write `PRINT "YOU HAVE"Q"DOLLARS"`); nothing after the last one ends the line.
void Parser::print() {
    const auto first = static_cast<int32_t>(program_->printItems.size());
    while (!atStatementEnd()) {
        // An item starts with no expression and mode 1, which keeps the cursor where it is.
        PrintItem item{-1, 1};
        if (at(Tk::Keyword) && peek().keyword->role == Role::PrintFunction) {
            item.kind = take().keyword->kw == Kw::Tab ? PrintItem::Tab : PrintItem::Spc;
            expectSymbol("(");
            item.expr = number(expression());
            expectSymbol(")");
        } else if (!atSymbol(";") && !atSymbol(",")) {
            item.expr = expression();
        }
        // TAB and SPC at the end leave the cursor where they put it, as in the old BASICs
        // (`PRINT TAB(4)` starts a calendar's row).
        if (acceptSymbol(","))
            item.mode = 2;
        else if (!acceptSymbol(";") && atStatementEnd() && item.kind == PrintItem::Value)
            item.mode = 0;
        program_->printItems.push_back(item);
        // With no separator, the loop goes on to the next item, so "YOU HAVE"Q reads as two items.
        if (item.mode == 0 || atStatementEnd()) break;
    }
    Stmt s{St::Print};
    s.a = first;
    s.b = static_cast<int32_t>(program_->printItems.size()) - first;
    if (s.b == 0) {  // PRINT alone: a new line
        program_->printItems.push_back({-1, 0});
        s.b = 1;
    }
    add(s);
}

void Parser::input() {
    Stmt s{St::Input};
    if (at(Tk::Text)) {
        s.a = expr({Op::Text, true, -1, -1, -1, static_cast<int32_t>(program_->texts.size())});
        // The prompt is the only thing that adds to texts here, so the index taken before the push
        // is the prompt's own.
        program_->texts.push_back(take().text);
        if (acceptSymbol(";"))
            s.b = 1;
        else if (acceptSymbol(","))
            s.b = 2;
        else
            throw Fault{kTextExpected, ";"};
    }
    std::vector<int32_t> list;
    do {
        list.push_back(target());
    } while (acceptSymbol(","));
    // target() is the only place that appends to targets, and the index expressions read in
    // between add none, so the targets are contiguous from the first one on.
    s.c = list.front();
    s.d = static_cast<int32_t>(list.size());
    add(s);
}

// THEN or ELSE followed by a line number or by statements; nothing there is a fault, since
// the line would run as if it were not there.
void Parser::branch(const char* after) {
    if (at(Tk::Number))
        jumpTo(addedJump(), lineNumber());
    else if (atStatementEnd())
        throw Fault{kTextNothingAfter, after};
    else
        statements();
}

void Parser::ifStatement() {
    // The guard is held until the whole IF, with its THEN and ELSE parts, has been read, so IF A
    // THEN IF B THEN ... counts toward the nesting limit.
    const Nesting nesting(nesting_);  // IF after THEN nests too
    Stmt s{St::If};
    s.a = expression();
    if (isText(s.a)) s.a = expr({Op::TypeMismatch, false});
    const int32_t ifIndex = add(s);
    // IF condition GOTO line is accepted without THEN.
    if (acceptKeyword(Kw::Goto)) {
        jumpTo(addedJump(), lineNumber());
    } else {
        expectKeyword(Kw::Then, "THEN");
        branch("THEN");
    }
    if (acceptKeyword(Kw::Else)) {
        // Example: 10 IF A THEN B=1 ELSE B=2 adds If (0), Let (1), the skip (2) and Let (3). The
        // If's false target is 3, and the skip goes to the first statement of the next line.
        const int32_t skipElse = addedJump();  // the THEN part done: over the ELSE part
        endOfLineJumps_.push_back(skipElse);
        program_->statements[static_cast<std::size_t>(ifIndex)].target =
            static_cast<int32_t>(program_->statements.size());
        branch("ELSE");
    } else {
        // Without ELSE, a false condition goes to the next line.
        endOfLineJumps_.push_back(ifIndex);
    }
}

void Parser::forStatement() {
    // The loop variable must be a plain number variable, never text.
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

void Parser::nextStatement() {
    Stmt s{St::Next};
    // NEXT's variable slots go into indexes, and b counts them; finish uses b to know how many
    // loops one NEXT closes.
    s.a = static_cast<int32_t>(program_->indexes.size());
    s.b = 0;
    if (at(Tk::Name)) {
        do {
            if (!at(Tk::Name) || peek().text.back() == '$') throw Fault{kTextVariableExpected, {}};
            program_->indexes.push_back(scalarSlot(take().text));
            ++s.b;
        } while (acceptSymbol(","));
    }
    add(s);
}

void Parser::dim() {
    Stmt s{St::Dim};
    s.a = static_cast<int32_t>(program_->dims.size());
    do {
        if (!at(Tk::Name)) throw Fault{kTextVariableExpected, {}};
        const std::string name = take().text;
        expectSymbol("(");
        DimItem item{name.back() == '$', arraySlot(name), 0, 0};
        indexList(item.firstIndex, item.indexCount);
        program_->dims.push_back(item);
    } while (acceptSymbol(","));
    s.b = static_cast<int32_t>(program_->dims.size()) - s.a;
    add(s);
}

// ON n GOTO (or GOSUB, GO TO, GO SUB) a list of lines.
void Parser::onStatement() {
    Stmt s{St::On};
    s.a = number(expression());
    if (acceptKeyword(Kw::Goto)) {
        // d 0 means GOTO and d 1 means GOSUB.
        s.d = 0;
    } else if (acceptKeyword(Kw::Gosub)) {
        s.d = 1;
    } else if (acceptKeyword(Kw::Go)) {
        if (acceptKeyword(Kw::To)) {
            s.d = 0;
        } else if (at(Tk::Name) && peek().text == "SUB") {
            take();
            s.d = 1;
        } else {
            throw Fault{kTextExpected, "GOTO"};
        }
    } else {
        throw Fault{kTextExpected, "GOTO"};
    }
    s.b = static_cast<int32_t>(program_->jumps.size());
    do {
        const int64_t toLine = lineNumber();
        // An entry with statement -1 refers to its place in jumps, which holds kNoSuchLine until
        // finish. jumpLines keeps the numbers as written.
        pending_.push_back({-1, static_cast<int32_t>(program_->jumps.size()), toLine});
        program_->jumps.push_back(kNoSuchLine);
        program_->jumpLines.push_back(toLine);
    } while (acceptSymbol(","));
    s.c = static_cast<int32_t>(program_->jumps.size()) - s.b;
    add(s);
}

void Parser::readStatement() {
    Stmt s{St::Read};
    std::vector<int32_t> list;
    do {
        list.push_back(target());
    } while (acceptSymbol(","));
    s.c = list.front();
    s.d = static_cast<int32_t>(list.size());
    add(s);
}

void Parser::restoreStatement() {
    Stmt s{St::Restore};
    s.a = 0;
    // RESTORE alone points at item 0; with a number, finish replaces a once the lines' DATA
    // positions are known.
    const int32_t index = add(s);
    if (at(Tk::Number)) restores_.emplace_back(index, lineNumber());
}

// DATA's items: separated by commas; an item in quotes is the text between them, any other
// is the text as written without the blanks around it (a number or a bare word).
void Parser::data(const std::string& raw) {
    std::size_t i = 0;
    for (;;) {
        std::size_t end = i;
        bool quoted = false;
        // Items are split at commas outside quotes. In 1, "A,B" ,X the items are 1, A,B (quoted)
        // and X. "1,,2" has an empty middle item, and a trailing comma gives an empty last one.
        while (end < raw.size() && (quoted || raw[end] != ',')) {
            if (raw[end] == '"') quoted = !quoted;
            ++end;
        }
        const std::string item = Trimmed(raw.substr(i, end - i));
        if (!item.empty() && item.front() == '"') {
            // With no closing quote, the item is everything after the opening one.
            const std::size_t close = item.find('"', 1);
            program_->data.push_back(
                {item.substr(1, close == std::string::npos ? std::string::npos : close - 1), true, line_});
        } else {
            program_->data.push_back({item, false, line_});
        }
        if (end >= raw.size()) break;
        i = end + 1;
    }
    // DATA runs as nothing; its items are read by READ from program_->data.
    add({St::Nop});
}

// DEF FNx(parameters) = expression: the parameters stand for the arguments only inside it.
void Parser::def() {
    if (!at(Tk::Name) || !IsFunctionName(peek().text)) throw Fault{kTextExpected, "FN"};
    const std::string name = take().text;
    UserFunction f{name, -1, {}, {}};
    if (acceptSymbol("(")) {
        do {
            if (!at(Tk::Name) || IsFunctionName(peek().text)) throw Fault{kTextVariableExpected, {}};
            const std::string param = take().text;
            // Parameters take ordinary scalar slots, the same ones a variable of that name uses.
            f.params.push_back(scalarSlot(param));
            f.paramIsText.push_back(param.back() == '$');
        } while (acceptSymbol(","));
        expectSymbol(")");
    }
    expectSymbol("=");
    f.body = typed(expression(), name.back() == '$');
    // A second DEF of the same name overwrites the first.
    program_->functions[static_cast<std::size_t>(functionSlot(name))] = f;
    add({St::Nop});
}

// ---- expressions ----

int32_t Parser::expression() {
    const Nesting nesting(nesting_);
    return orExpr();
}

// Both operands are checked to be numbers; a text operand becomes a mismatch node.
int32_t Parser::binary(Op op, int32_t left, int32_t right) { return expr({op, false, number(left), number(right)}); }

// Precedence from loosest to tightest: OR, AND, NOT, comparisons, + and -, then * / MOD, unary
// signs, ^ and primaries. Each binary level is left-associative.
int32_t Parser::orExpr() {
    int32_t left = andExpr();
    while (acceptKeyword(Kw::Or)) left = binary(Op::Or, left, andExpr());
    return left;
}

int32_t Parser::andExpr() {
    int32_t left = notExpr();
    while (acceptKeyword(Kw::And)) left = binary(Op::And, left, notExpr());
    return left;
}

int32_t Parser::notExpr() {
    if (acceptKeyword(Kw::Not)) {
        const Nesting nesting(nesting_);
        // NOT takes a whole NOT-level operand, so NOT A = B is NOT (A = B), and NOT NOT A nests.
        return expr({Op::Not, false, number(notExpr())});
    }
    return comparison();
}

int32_t Parser::comparison() {
    int32_t left = additive();
    for (;;) {
        // The lexer stores "<>", "<=" and ">=" as single tokens, so the exact-match test for "<"
        // never takes one of them.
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
        // The index is added to Equal or TextEqual, so the Op enum must keep its six number
        // comparisons and its six text comparisons in this order.
        const Op op = static_cast<Op>(static_cast<int>(texts ? Op::TextEqual : Op::Equal) + which);
        // The left side decides the type and the right side is checked against it. A<B<C compares
        // the 0 or 1 from A<B with C.
        left = expr({op, false, typed(left, texts), typed(right, texts)});
    }
}

int32_t Parser::additive() {
    int32_t left = term();
    for (;;) {
        if (acceptSymbol("+")) {
            const int32_t right = term();
            // "+" joins texts when the left side is text; "-" takes only numbers.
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

int32_t Parser::term() {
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

int32_t Parser::unary() {
    // A sign reads its operand through unary and then power, so -2^2 is -(2^2) = -4.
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

int32_t Parser::power() {
    int32_t left = primary();
    // Powers are left-associative: 2^3^2 is (2^3)^2 = 64.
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

int32_t Parser::primary() {
    const Token& t = peek();
    // t refers to the token still in the list, so its value can be read after take().
    if (t.kind == Tk::Number) {
        take();
        return expr({Op::Number, false, -1, -1, -1, -1, t.value});
    }
    if (t.kind == Tk::Text) {
        program_->texts.push_back(take().text);
        return expr({Op::Text, true, -1, -1, -1, static_cast<int32_t>(program_->texts.size() - 1)});
    }
    if (t.kind == Tk::Name) {
        const std::string name = take().text;
        // Names starting with FN are calls, even when followed by "(", so they are never taken as
        // arrays.
        if (IsFunctionName(name)) return userFunction(name);
        const bool textName = name.back() == '$';
        if (acceptSymbol("(")) {
            Expr e{textName ? Op::TextElement : Op::NumElement, textName};
            e.slot = arraySlot(name);
            indexList(e.a, e.b);
            return expr(e);
        }
        return expr({textName ? Op::TextVar : Op::NumVar, textName, -1, -1, -1, scalarSlot(name)});
    }
    // Brackets add no node of their own; their nesting is counted by expression().
    if (acceptSymbol("(")) {
        const int32_t inner = expression();
        expectSymbol(")");
        return inner;
    }
    if (t.kind == Tk::Keyword && t.keyword->role == Role::Function) return function(*take().keyword);
    // At the end of the line the fault is "expression expected"; otherwise it names the token
    // found.
    throw Fault{t.kind == Tk::End ? kTextExpressionExpected : kTextUnexpected, t.text};
}

// A built-in function, its arguments read as its table entry lists them.
int32_t Parser::function(const Keyword& keyword) {
    Expr e{keyword.op, keyword.textResult};
    const std::string pattern = keyword.arguments;
    // An empty pattern reads no brackets at all, so any "(" after the function is left for the
    // caller.
    if (pattern.empty()) return expr(e);
    const bool bracketsOptional = pattern.front() == '|';
    if (!acceptSymbol("(")) {
        if (bracketsOptional) return expr(e);
        throw Fault{kTextExpected, "("};
    }
    int32_t* slots[] = {&e.a, &e.b, &e.c};
    std::size_t count = 0;
    bool optional = false;
    // Example: for "T,N|N" (MID$) the first argument is text and needs no comma; the second needs
    // a comma; after "|" a missing comma ends the list. For "|N" (RND), ")" straight after "("
    // gives a call with no argument.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == ',') continue;
        if (c == '|') {
            optional = true;
            continue;
        }
        if (count > 0) {
            if (optional && !acceptSymbol(",")) break;
            if (!optional) expectSymbol(",");
        } else if (optional && atSymbol(")")) {
            break;
        }
        *slots[count++] = typed(expression(), c == 'T');
    }
    // The closing bracket is required in every case; arguments left out keep the slots the Expr
    // started with.
    expectSymbol(")");
    return expr(e);
}

// FNx or FNx(arguments); the DEF may stand anywhere in the program.
int32_t Parser::userFunction(const std::string& name) {
    const bool textName = name.back() == '$';
    Expr e{textName ? Op::FnText : Op::FnNumber, textName};
    e.slot = functionSlot(name);
    std::vector<int32_t> list;
    if (acceptSymbol("(")) {
        do {
            list.push_back(expression());
        } while (acceptSymbol(","));
        expectSymbol(")");
    }
    // The argument nodes are stored as a block in indexes, the same way array indices are, which
    // is how expr() finds them to measure depth. Unlike built-in arguments, they are not
    // type-checked here.
    e.a = static_cast<int32_t>(program_->indexes.size());
    e.b = static_cast<int32_t>(list.size());
    program_->indexes.insert(program_->indexes.end(), list.begin(), list.end());
    return expr(e);
}

}  // namespace basic
