#pragma once
// The parser: the tokens of one program line at a time, by recursive descent, into the
// prepared form of Program.h. Names become slots, and jumps are resolved once every line is
// known (`finish`). A fault throws Fault (Lexer.h); the loader names the line.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basic/Lexer.h"
#include "basic/Program.h"

namespace basic {

class Parser {
public:
    Parser();
    // The statements of line `number`, whose text after the number starts at `start`.
    void line(int64_t number, const std::string& text, std::size_t start);
    // The jumps resolved (a missing line left to fail when its jump runs), each FOR's end
    // found; the program is then complete.
    std::shared_ptr<Program> finish();

private:
    struct PendingJump {
        int32_t statement;  // a GOTO, GOSUB or THEN's jump; or -1 for an ON target
        int32_t onTarget;   // index in program->jumps for an ON target
        int64_t toLine;
    };
    // The sizes of the tables before a statement, so a failed reading of it can be undone.
    struct Mark {
        std::size_t statements, exprs, texts, indexes, targets, printItems, dims, jumps, data, pending, endOfLine,
            restores;
        std::vector<UserFunction> functions;
        std::map<std::string, int32_t> functionSlots;
    };

    // tokens
    const Token& peek() const { return tokens_[pos_]; }
    bool at(Tk kind) const { return peek().kind == kind; }
    bool atKeyword(Kw keyword) const;
    bool atSymbol(const char* symbol) const { return peek().kind == Tk::Symbol && peek().text == symbol; }
    Token take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool acceptSymbol(const char* symbol);
    bool acceptKeyword(Kw keyword);
    void expectSymbol(const char* symbol);
    void expectKeyword(Kw keyword, const char* word);
    bool atStatementEnd() const { return at(Tk::End) || atSymbol(":") || atKeyword(Kw::Else); }
    void relex(std::size_t fromToken, Reading reading);

    // building
    Mark mark() const;
    void undo(const Mark& m);
    int32_t add(Stmt statement);
    int32_t addedJump();  // a GOTO that stands for THEN's or ELSE's line, or jumps over ELSE
    int32_t expr(Expr node);
    bool isText(int32_t e) const { return program_->exprs[static_cast<std::size_t>(e)].isText; }
    int32_t typed(int32_t e, bool wantText);
    int32_t number(int32_t e) { return typed(e, false); }
    int32_t text(int32_t e) { return typed(e, true); }
    int32_t scalarSlot(const std::string& name);
    int32_t arraySlot(const std::string& name);
    int32_t functionSlot(const std::string& name);
    void jumpTo(int32_t statement, int64_t toLine) { pending_.push_back({statement, -1, toLine}); }
    int64_t lineNumber();

    // statements
    void topStatements();
    void statements();
    void statement();
    void statementAsWritten();
    void keywordStatement(Kw keyword);
    void go(bool gosub);
    int32_t target();
    void indexList(int32_t& first, int32_t& count);
    void assignment();
    void print();
    void input();
    void branch(const char* after);
    void ifStatement();
    void forStatement();
    void nextStatement();
    void dim();
    void onStatement();
    void readStatement();
    void restoreStatement();
    void data(const std::string& raw);
    void def();

    // expressions, lowest precedence first
    int32_t expression();
    int32_t binary(Op op, int32_t left, int32_t right);
    int32_t orExpr();
    int32_t andExpr();
    int32_t notExpr();
    int32_t comparison();
    int32_t additive();
    int32_t term();
    int32_t unary();
    int32_t power();
    int32_t primary();
    int32_t function(const Keyword& keyword);
    int32_t userFunction(const std::string& name);

    std::shared_ptr<Program> program_;
    std::string text_;  // the line being read
    std::vector<Token> tokens_;
    Reading reading_ = Reading::WholeWords;
    std::size_t pos_ = 0;
    std::vector<int> depths_;  // of each node in program_->exprs
    int nesting_ = 0;
    int64_t line_ = 0;
    std::map<int64_t, int32_t> lineStarts_;
    std::map<int64_t, std::size_t> lineData_;  // the first DATA item at or after each line
    std::vector<PendingJump> pending_;
    std::vector<int32_t> endOfLineJumps_;
    std::vector<std::pair<int32_t, int64_t>> restores_;  // RESTORE statements and their lines
    std::map<std::string, int32_t> numberSlots_, textSlots_, numberArraySlots_, textArraySlots_, functionSlots_;
};

}  // namespace basic
