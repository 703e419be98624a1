// Tokens of a program line; see Lexer.h.

#include "basic/Lexer.h"

#include <cstdlib>
#include <string_view>

#include "basic/Program.h"
#include "runtime/TextNumbers.h"

namespace basic {
namespace {

// Symbols: single characters, and "<>", "<=", ">=" (also written "><", "=<", "=>") as one.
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
// Only ASCII letters count, so Windows-1250 letters above 0x7F are never part of a name and reach
// Unexpected.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes other than a to z pass through unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A character that does not belong here. One that shows as nothing (a control character,
// a no-break space, a soft hyphen, a code Windows-1250 leaves unused) is named by its code,
// or the message would seem to name nothing.
Fault Unexpected(char c) {
    // The byte is read as unsigned so that codes above 0x7F compare correctly where char is
    // signed.
    const auto code = static_cast<unsigned char>(c);
    const bool invisible = code <= 0x20 || code == 0x7F || code == 0x81 || code == 0x83 || code == 0x88 ||
                           code == 0x90 || code == 0x98 || code == 0xA0 || code == 0xAD;
    if (!invisible) return Fault{kTextUnexpected, std::string(1, c)};
    static const char kHex[] = "0123456789ABCDEF";
    // Each nibble indexes kHex: code 0xA0 gives kHex[10] and kHex[0], that is "0xA0"; a tab gives
    // "0x09".
    return Fault{kTextUnexpectedCharacter, std::string("0x") + kHex[code >> 4] + kHex[code & 15]};
}

class Lexer {
public:
    // line_ is kept by reference, so the string must outlive the Lexer; Tokenize uses it only
    // within one call.
    Lexer(const std::string& line, std::size_t start, Reading reading) : line_(line), i_(start), reading_(reading) {}

    std::vector<Token> run() {
        std::size_t end = line_.size();
        while (i_ < line_.size()) {
            const char c = line_[i_];
            // '\r' is skipped so that lines from files with CRLF endings read the same.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i_;
            } else if (c == '\'') {
                end = i_;  // a comment to the end of the line: the statement before it ends here
                break;
            } else if (c == '"') {
                text();
            } else if (IsDigit(c) || (c == '.' && i_ + 1 < line_.size() && IsDigit(line_[i_ + 1]))) {
                number();
            } else if (IsLetter(c)) {
                if (word()) break;  // REM: the rest of the line is the remark
            } else if (IsSymbolChar(c)) {
                symbol();
            } else {
                throw Unexpected(c);
            }
        }
        // Every list ends with an End token, so looking one token past any other token stays in
        // range. Its offset is where a ' comment began, or the line's length.
        push({Tk::End, nullptr, {}, 0, end});
        return std::move(tokens_);
    }

private:
    void push(Token token) { tokens_.push_back(std::move(token)); }

    void text() {
        // There is no escape for a quote inside a text: the first '"' after the opening one closes
        // it.
        const std::size_t close = line_.find('"', i_ + 1);
        if (close == std::string::npos) throw Fault{kTextUnclosedText, {}};
        // The length counts only the characters between the quotes.
        if (close - i_ - 1 > kLongestText) throw Fault{kTextLiteralTooLong, {}};
        push({Tk::Text, nullptr, line_.substr(i_ + 1, close - i_ - 1), 0, i_});
        i_ = close + 1;
    }

    void number() {
        std::size_t end = i_;
        while (end < line_.size() && IsDigit(line_[end])) ++end;
        if (end < line_.size() && line_[end] == '.') {
            ++end;
            while (end < line_.size() && IsDigit(line_[end])) ++end;
        }
        // The exponent is taken only when a digit follows E or its sign. "3E+5" is one token with
        // value 300000, while in "3EX" the number is "3" and "EX" is read next as a word.
        if (end < line_.size() && (line_[end] == 'E' || line_[end] == 'e')) {
            std::size_t exponent = end + 1;
            if (exponent < line_.size() && (line_[exponent] == '+' || line_[exponent] == '-')) ++exponent;
            if (exponent < line_.size() && IsDigit(line_[exponent])) {
                end = exponent;
                while (end < line_.size() && IsDigit(line_[end])) ++end;
            }
        }
        const std::string digits = line_.substr(i_, end - i_);
        push({Tk::Number, nullptr, digits, std::strtod(digits.c_str(), nullptr), i_});
        i_ = end;
    }

    // A keyword or a name; true when it was REM.
    bool word() {
        const std::size_t start = i_;
        const Keyword* keyword = nullptr;
        std::string word;
        if (reading_ == Reading::TouchingWords) {
            // In touching mode the longest keyword at this position wins over any name.
            keyword = KeywordAtStart(std::string_view(line_).substr(i_));
            if (keyword) {
                word = keyword->name;
                i_ += word.size();
            } else {
                // A name runs until a keyword begins inside it.
                while (i_ < line_.size() && (IsLetter(line_[i_]) || IsDigit(line_[i_]) || line_[i_] == '_')) {
                    // The check starts from the second character because the first was already
                    // tried by the call above. Only a letter can begin a keyword, so "XAND1" reads
                    // as X, AND, 1, while digits never split a name.
                    if (i_ > start && IsLetter(line_[i_]) && KeywordAtStart(std::string_view(line_).substr(i_))) break;
                    word += Upper(line_[i_++]);
                }
                if (i_ < line_.size() && line_[i_] == '$') word += line_[i_++];
            }
        } else {
            while (i_ < line_.size() && (IsLetter(line_[i_]) || IsDigit(line_[i_]) || line_[i_] == '_'))
                word += Upper(line_[i_++]);
            // The "$" belongs to the word, so "CHR$" and "A$" are looked up whole and "ABC" is not
            // found as "ABC$".
            if (i_ < line_.size() && line_[i_] == '$') word += line_[i_++];
            keyword = FindKeyword(word);
        }
        if (!keyword) {
            push({Tk::Name, nullptr, word, 0, start});
            return false;
        }
        push({Tk::Keyword, keyword, word, 0, start});
        // Returning true stops run, so nothing after REM is tokenized and the End token's offset
        // is the line's length.
        if (keyword->kw == Kw::Rem) return true;
        // The DATA keyword is followed at once by one Tk::Data token holding the raw items; the
        // parser takes that token as DATA's text.
        if (keyword->kw == Kw::Data) data();
        return false;
    }

    // DATA's items stay as written up to a colon outside quotes or the end of the line.
    void data() {
        const std::size_t start = i_;
        bool quoted = false;
        // A quote that is not closed makes the item run to the end of the line, colons included.
        while (i_ < line_.size() && (quoted || line_[i_] != ':')) {
            if (line_[i_] == '"') quoted = !quoted;
            ++i_;
        }
        push({Tk::Data, nullptr, line_.substr(start, i_ - start), 0, start});
    }

    void symbol() {
        const char c = line_[i_];
        std::string symbol(1, c);
        const char next = i_ + 1 < line_.size() ? line_[i_ + 1] : '\0';
        if ((c == '<' && (next == '>' || next == '=')) || (c == '>' && next == '=')) {
            symbol += next;
        } else if ((c == '>' && next == '<') || (c == '=' && (next == '<' || next == '>'))) {
            // The reversed forms are stored as the usual ones: "><" becomes "<>", "=<" becomes
            // "<=", "=>" becomes ">=". The parser therefore sees only three two-character
            // comparisons.
            symbol = c == '>' ? "<>" : next == '<' ? "<=" : ">=";
        }
        // Every two-character symbol came from two characters of the line, so the size of the
        // stored text is also the number of characters consumed.
        const std::size_t length = (symbol.size() == 2) ? 2 : 1;
        push({Tk::Symbol, nullptr, symbol, 0, i_});
        i_ += length;
    }

    const std::string& line_;
    std::size_t i_;
    Reading reading_;
    std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Tokenize(const std::string& line, std::size_t start, Reading reading) {
    return Lexer(line, start, reading).run();
}

}  // namespace basic
