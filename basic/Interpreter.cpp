// Running a prepared program: one loop over the statement table, with a value stack only
// where the runtime needs one (GOSUB's return points on the integer stack, the open FOR
// loops). Everything the program does reaches the user through the runtime's operations.

#include "basic/Interpreter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basic/Debugger.h"
#include "basic/Numbers.h"
#include "basic/Printer.h"
#include "basic/Program.h"
#include "runtime/Builtins.h"
#include "runtime/GosubStack.h"
#include "runtime/Host.h"
#include "runtime/Input.h"
#include "runtime/Memory.h"
#include "runtime/Screen.h"
#include "runtime/Sounds.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"

namespace basic {
namespace {

bool stopRequested = false;
bool running = false;

// A fault of the running program, named by its text number and a detail for its "%1".
struct RunFault {
    int text;
    std::string detail = {};
};

constexpr int kDeepestGosub = 10000;
// Calls of DEF FN functions inside each other; each may hold a whole expression's depth.
constexpr int kDeepestFunctionCall = 50;

constexpr double kLargestArray = 4 << 20;  // elements
// Statements between two looks at the clock, the step budget and the event loop; a debugged
// or traced run looks before every statement.
constexpr uint64_t kCheckEvery = 1024;

template <typename Value>
struct Array {
    bool made = false;
    std::vector<int32_t> bounds;  // the highest index of each dimension
    std::vector<Value> values;
};

struct ForLoop {
    int32_t slot;
    double limit, step;
    int32_t body;  // the statement after the FOR
};

// A 32-bit integer for AND, OR and NOT; values beyond its range are held at its ends.
int32_t ToInt32(double value) {
    if (!(value == value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}
double Truth(bool condition) { return condition ? -1 : 0; }
// Whether a loop goes on with its variable at `value`.
bool WithinLoop(double value, double limit, double step) { return step >= 0 ? value <= limit : value >= limit; }

void CheckLength(std::size_t length) {
    if (length > kLongestText) throw RunFault{kTextTextTooLong};
}

// A value as the debugger says it: a number as PRINT writes it without its blanks, a text as
// it is.
std::string Shown(double value) {
    std::string text = NumberText(value);
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}
const std::string& Shown(const std::string& text) { return text; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The position of an element in its array's values; nothing when the array is not made, has
// another number of dimensions or the index is outside it. Indexes are cut to whole numbers
// toward zero, as the run cuts them.
template <typename Value>
std::optional<std::size_t> Offset(const Array<Value>& array, const std::vector<double>& indexes) {
    if (!array.made || indexes.size() != array.bounds.size()) return std::nullopt;
    std::size_t offset = 0;
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        const double index = std::trunc(indexes[k]);
        const int32_t bound = array.bounds[k];
        if (!(index >= 0 && index <= bound)) return std::nullopt;
        offset = offset * (static_cast<std::size_t>(bound) + 1) + static_cast<std::size_t>(index);
    }
    return offset;
}

// "D(3)", "E$(1, 2)".
std::string ElementName(const std::string& array, const std::vector<double>& indexes) {
    std::string name = array + "(";
    for (std::size_t k = 0; k < indexes.size(); ++k) name += (k > 0 ? ", " : "") + Shown(std::trunc(indexes[k]));
    return name + ")";
}

// The variables a paused statement uses, each named once: "A is 5, B$ is hello".
class UsedVariables {
public:
    template <typename Value>
    void add(const std::string& name, const Value& value) {
        for (const std::string& seen : names_)
            if (seen == name) return;
        names_.push_back(name);
        if (!text_.empty()) text_ += Text(kTextListSeparator);
        text_ += TextWith(kTextVariableIs, name, Shown(value));
    }
    const std::string& text() const { return text_; }

private:
    std::vector<std::string> names_;
    std::string text_;
};

class Pause;

class Machine {
public:
    friend class Pause;

    Machine(const Program& program, const RunOptions& options)
        : p_(program),
          options_(options),
          numbers_(program.numberNames.size(), 0.0),
          texts_(program.textNames.size()),
          numberArrays_(program.numberArrayNames.size()),
          textArrays_(program.textArrayNames.size()) {}
    ~Machine() { StackClear(gosubStack_); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    void run() {
        lastEvents_ = std::chrono::steady_clock::now();
        stepwise_ = options_.debugger != nullptr;
        countdown_ = period_ = nextCountdown();
        const auto count = static_cast<int32_t>(p_.statements.size());
        int32_t pc = 0;
        while (pc < count && !stopRequested) {
            current_ = pc;
            const Stmt& s = p_.statements[static_cast<std::size_t>(pc++)];
            if (--countdown_ == 0 && !checkpoint()) return;
            switch (s.kind) {
                case St::Nop: break;
                case St::Print: print(s); break;
                case St::Input: input(s); break;
                case St::Let: let(s); break;
                case St::Append: {
                    std::string scratch;
                    const std::string& tail = textRef(s.b, scratch);
                    std::string& text = texts_[static_cast<std::size_t>(s.slot)];
                    CheckLength(text.size() + tail.size());
                    charge(tail.size());
                    text.append(tail);
                    break;
                }
                case St::If:
                    if (number(s.a) == 0) pc = s.target;
                    break;
                case St::Goto: pc = jump(s.target, s.slot); break;
                case St::Gosub: pc = gosub(pc, jump(s.target, s.slot)); break;
                case St::On: {
                    const double n = std::trunc(number(s.a));
                    // An index outside the list goes on with the next statement.
                    if (!(n >= 1 && n <= s.c)) break;
                    const auto k = static_cast<std::size_t>(s.b) + static_cast<std::size_t>(n) - 1;
                    const int32_t to = jump(p_.jumps[k], p_.jumpLines[k]);
                    pc = s.d == 1 ? gosub(pc, to) : to;
                    break;
                }
                case St::Read: read(s); break;
                case St::Restore: nextData_ = static_cast<std::size_t>(s.a); break;
                case St::Return: {
                    if (gosubStack_ == nullptr) throw RunFault{kTextReturnWithoutGosub};
                    int32_t back = 0;
                    StackPop(back, gosubStack_);
                    // Loops opened inside the subroutine end with it.
                    if (loops_.size() > gosubDepths_.back()) loops_.resize(gosubDepths_.back());
                    gosubDepths_.pop_back();
                    pc = back;
                    break;
                }
                case St::For: pc = forLoop(s, pc); break;
                case St::Next: pc = next(s, pc); break;
                case St::Dim: dim(s); break;
                case St::End: return;
                case St::Cls: ClearScreen(); break;
                case St::Sound: {
                    const double note = number(s.a), duration = number(s.b), set = number(s.c);
                    PlaySound({note}, duration, set);
                    break;
                }
                case St::Beep: Beep(); break;
                case St::Click: Click(number(s.a)); break;
                case St::Randomize: RandomizeFromClock(); break;
                case St::Trace: trace(s.a != 0); break;
            }
        }
    }

    int64_t currentLine() const { return p_.statements[static_cast<std::size_t>(current_)].line; }

private:
    const Expr& node(int32_t e) const { return p_.exprs[static_cast<std::size_t>(e)]; }

    // The statements until the next checkpoint: the one after the last that the step budget
    // allows comes to a checkpoint.
    uint64_t nextCountdown() const {
        const uint64_t every = stepwise_ ? 1 : kCheckEvery;
        if (options_.maxSteps == 0) return every;
        const uint64_t left = options_.maxSteps - steps_;
        return left < every ? left + 1 : every;
    }

    // Every kCheckEvery statements (before each one when stepwise): the step budget, the
    // debugger and the trace, and the event loop when it has not run for a while, so Stop,
    // Exit and the window's painting are answered during a busy loop. False when a stop was
    // requested: the run ends before the statement. Kept out of the loop's own code, so that
    // the loop keeps its registers.
    [[gnu::noinline, gnu::cold]] bool checkpoint() {
        steps_ += period_;  // the statements begun since the last checkpoint, this one with them
        if (options_.maxSteps != 0 && steps_ > options_.maxSteps) throw RunFault{kTextStepLimit};
        if (stepwise_) {
            beforeStatement();
            if (stopRequested) return false;
        }
        countdown_ = period_ = nextCountdown();
        if (options_.eventInterval_ms <= 0 || runtimeHost.pump == nullptr) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastEvents_ >= std::chrono::milliseconds(options_.eventInterval_ms)) {
            runtimeHost.pump->processMessages();
            lastEvents_ = std::chrono::steady_clock::now();
        }
        return !stopRequested;
    }

    // The debugger's pause and the trace's line number, before the statement `current_`.
    void beforeStatement();

    // TRON and TROFF. While the trace is on every statement comes to a checkpoint.
    [[gnu::noinline, gnu::cold]] void trace(bool on) {
        trace_ = on;
        tracedLine_ = currentLine();
        const bool stepwise = on || options_.debugger != nullptr;
        if (stepwise && !stepwise_) {
            steps_ += period_ - countdown_;  // the statements begun in this period, TRON with them
            countdown_ = period_ = 1;
        }
        stepwise_ = stepwise;
    }

    // ---- what a debugger reads while the run waits ----
    // (cold: none of it may take the inlining that the run's own code gets)

    // Statement `i` and the statements of its THEN and ELSE parts (written inside its text).
    [[gnu::cold]] std::string usedVariables(int32_t i) {
        UsedVariables used;
        const auto first = static_cast<std::size_t>(i);
        std::size_t last = first + 1;
        if (first < p_.sources.size()) {
            const StatementSource& source = p_.sources[first];
            while (last < p_.sources.size() && p_.sources[last].text == source.text &&
                   p_.sources[last].begin >= source.begin && p_.sources[last].end <= source.end)
                ++last;
        }
        for (std::size_t k = first; k < last; ++k) usedBy(p_.statements[k], used);
        return used.text();
    }

    [[gnu::cold]] void usedBy(const Stmt& s, UsedVariables& used) {
        const auto exprs = [&](std::initializer_list<int32_t> list) {
            for (int32_t e : list)
                if (e >= 0) usedIn(e, used);
        };
        const auto targets = [&](int32_t first, int32_t count) {
            for (int32_t k = 0; k < count; ++k) usedAt(p_.targets[static_cast<std::size_t>(first + k)], used);
        };
        switch (s.kind) {
            case St::Print:
                for (int32_t k = 0; k < s.b; ++k) exprs({p_.printItems[static_cast<std::size_t>(s.a + k)].expr});
                break;
            case St::Input:
            case St::Read: targets(s.c, s.d); break;
            case St::Let:
                targets(s.a, 1);
                exprs({s.b});
                break;
            case St::Append:
                used.add(p_.textNames[static_cast<std::size_t>(s.slot)], texts_[static_cast<std::size_t>(s.slot)]);
                exprs({s.b});
                break;
            case St::If:
            case St::On:
            case St::Click: exprs({s.a}); break;
            case St::Sound: exprs({s.a, s.b, s.c}); break;
            case St::For:
                used.add(p_.numberNames[static_cast<std::size_t>(s.slot)], numbers_[static_cast<std::size_t>(s.slot)]);
                exprs({s.a, s.b, s.c});
                break;
            case St::Next:
                if (s.b == 0 && !loops_.empty()) usedScalar(loops_.back().slot, used);
                for (int32_t k = 0; k < s.b; ++k) usedScalar(p_.indexes[static_cast<std::size_t>(s.a + k)], used);
                break;
            case St::Dim:
                for (int32_t k = 0; k < s.b; ++k) {
                    const DimItem& item = p_.dims[static_cast<std::size_t>(s.a + k)];
                    for (int32_t b = 0; b < item.indexCount; ++b)
                        exprs({p_.indexes[static_cast<std::size_t>(item.firstIndex + b)]});
                }
                break;
            default: break;
        }
    }

    [[gnu::cold]] void usedScalar(int32_t slot, UsedVariables& used) {
        used.add(p_.numberNames[static_cast<std::size_t>(slot)], numbers_[static_cast<std::size_t>(slot)]);
    }

    [[gnu::cold]] void usedAt(const Target& t, UsedVariables& used) {
        if (!t.isElement) {
            if (t.isText)
                used.add(p_.textNames[static_cast<std::size_t>(t.slot)], texts_[static_cast<std::size_t>(t.slot)]);
            else
                usedScalar(t.slot, used);
            return;
        }
        usedElement(t.isText, t.slot, t.firstIndex, t.indexCount, used);
    }

    // The variables of an expression in the order they are written; a function's arguments,
    // not its body.
    [[gnu::cold]] void usedIn(int32_t e, UsedVariables& used) {
        const Expr& x = node(e);
        switch (x.op) {
            case Op::Number:
            case Op::Text: return;
            case Op::NumVar: usedScalar(x.slot, used); return;
            case Op::TextVar:
                used.add(p_.textNames[static_cast<std::size_t>(x.slot)], texts_[static_cast<std::size_t>(x.slot)]);
                return;
            case Op::NumElement:
            case Op::TextElement: usedElement(x.isText, x.slot, x.a, x.b, used); return;
            case Op::FnNumber:
            case Op::FnText:
                for (int32_t k = 0; k < x.b; ++k) usedIn(p_.indexes[static_cast<std::size_t>(x.a + k)], used);
                return;
            default:
                for (int32_t child : {x.a, x.b, x.c})
                    if (child >= 0) usedIn(child, used);
        }
    }

    // An element with its indexes' values, then the variables of the indexes. One whose array
    // is not made yet, or whose index cannot be worked out without side effects or is outside
    // the array, is left out.
    [[gnu::cold]] void usedElement(bool isText, int32_t slot, int32_t first, int32_t count, UsedVariables& used) {
        std::vector<double> indexes;
        for (int32_t k = 0; k < count; ++k) {
            const std::optional<double> index = quietNumber(p_.indexes[static_cast<std::size_t>(first + k)]);
            if (!index) break;
            indexes.push_back(*index);
        }
        if (indexes.size() == static_cast<std::size_t>(count)) {
            const auto a = static_cast<std::size_t>(slot);
            if (isText) {
                const auto at = Offset(textArrays_[a], indexes);
                if (at) used.add(ElementName(p_.textArrayNames[a], indexes), textArrays_[a].values[*at]);
            } else {
                const auto at = Offset(numberArrays_[a], indexes);
                if (at) used.add(ElementName(p_.numberArrayNames[a], indexes), numberArrays_[a].values[*at]);
            }
        }
        for (int32_t k = 0; k < count; ++k) usedIn(p_.indexes[static_cast<std::size_t>(first + k)], used);
    }

    // The value of a number expression when working it out changes nothing: no RND, INKEY$,
    // TIME$ or FN, no array made by being read; nothing when it has such a part or fails.
    [[gnu::cold]] std::optional<double> quietNumber(int32_t e) {
        if (!quiet(e)) return std::nullopt;
        try {
            return number(e);
        } catch (const RunFault&) {
            return std::nullopt;
        } catch (const KvError&) {
            return std::nullopt;
        }
    }

    [[gnu::cold]] bool quiet(int32_t e) const {
        const Expr& x = node(e);
        switch (x.op) {
            case Op::Number:
            case Op::NumVar:
            case Op::Text:
            case Op::TextVar: return true;
            case Op::Rnd:
            case Op::Inkey:
            case Op::Time:
            case Op::FnNumber:
            case Op::FnText:
            case Op::TypeMismatch: return false;
            case Op::NumElement:
            case Op::TextElement: {
                const auto a = static_cast<std::size_t>(x.slot);
                if (!(x.isText ? textArrays_[a].made : numberArrays_[a].made)) return false;
                for (int32_t k = 0; k < x.b; ++k)
                    if (!quiet(p_.indexes[static_cast<std::size_t>(x.a + k)])) return false;
                return true;
            }
            default:
                for (int32_t child : {x.a, x.b, x.c})
                    if (child >= 0 && !quiet(child)) return false;
                return true;
        }
    }

    // "A", "b$", "D(3)", "E$(1, 2)": a variable, or an element with constant indexes.
    [[gnu::cold]] std::optional<std::string> valueOf(std::string_view written) const {
        std::size_t i = 0;
        const auto blanks = [&] {
            while (i < written.size() && written[i] == ' ') ++i;
        };
        blanks();
        std::string name;
        while (i < written.size() && (IsNameChar(written[i]))) name += Upper(written[i++]);
        if (i < written.size() && written[i] == '$') name += written[i++];
        if (name.empty()) return std::nullopt;
        const bool isText = name.back() == '$';
        blanks();
        if (i == written.size()) {
            const auto& names = isText ? p_.textNames : p_.numberNames;
            for (std::size_t slot = 0; slot < names.size(); ++slot) {
                if (names[slot] != name) continue;
                return isText ? texts_[slot] : Shown(numbers_[slot]);
            }
            return std::nullopt;
        }
        if (written[i] != '(') return std::nullopt;
        const std::size_t close = written.find(')', i);
        if (close == std::string_view::npos || written.find_first_not_of(' ', close + 1) != std::string_view::npos)
            return std::nullopt;
        std::vector<double> indexes;
        std::string_view list = written.substr(i + 1, close - i - 1);
        for (;;) {
            const std::size_t comma = std::min(list.find(','), list.size());
            std::string index(list.substr(0, comma));
            while (!index.empty() && index.back() == ' ') index.pop_back();
            index.erase(0, std::min(index.find_first_not_of(' '), index.size()));
            if (!IsValNumber(index)) return std::nullopt;
            indexes.push_back(ValText(index));
            if (comma == list.size()) break;
            list.remove_prefix(comma + 1);
        }
        const auto& names = isText ? p_.textArrayNames : p_.numberArrayNames;
        for (std::size_t slot = 0; slot < names.size(); ++slot) {
            if (names[slot] != name) continue;
            if (isText) {
                const auto at = Offset(textArrays_[slot], indexes);
                if (at) return textArrays_[slot].values[*at];
            } else {
                const auto at = Offset(numberArrays_[slot], indexes);
                if (at) return Shown(numberArrays_[slot].values[*at]);
            }
        }
        return std::nullopt;
    }

    // ---- values ----
    double number(int32_t e) {
        const Expr& x = node(e);
        switch (x.op) {
            case Op::Number: return x.value;
            case Op::NumVar: return numbers_[static_cast<std::size_t>(x.slot)];
            case Op::NumElement: return element(numberArrays_[static_cast<std::size_t>(x.slot)], x.a, x.b);
            case Op::Negate: return -number(x.a);
            case Op::Add: return number(x.a) + number(x.b);
            case Op::Subtract: return number(x.a) - number(x.b);
            case Op::Multiply: return number(x.a) * number(x.b);
            case Op::Divide: {
                const double a = number(x.a), b = number(x.b);
                if (b == 0) throw RunFault{kTextDivisionByZero};
                return a / b;
            }
            case Op::Modulo: {
                const double a = number(x.a), b = number(x.b);
                if (b == 0) throw RunFault{kTextDivisionByZero};
                // Whole numbers, as MOD mostly gets, by the integer remainder: the same
                // result as fmod at a fraction of its cost.
                constexpr double kExact = 9007199254740992.0;  // 2^53
                if (a == std::trunc(a) && b == std::trunc(b) && std::fabs(a) < kExact && std::fabs(b) < kExact)
                    return static_cast<double>(static_cast<int64_t>(a) % static_cast<int64_t>(b));
                return std::fmod(a, b);
            }
            case Op::Power: {
                const double a = number(x.a), b = number(x.b);
                return std::pow(a, b);
            }
            case Op::Equal: {
                const double a = number(x.a);
                return Truth(a == number(x.b));
            }
            case Op::NotEqual: {
                const double a = number(x.a);
                return Truth(a != number(x.b));
            }
            case Op::Less: {
                const double a = number(x.a);
                return Truth(a < number(x.b));
            }
            case Op::Greater: {
                const double a = number(x.a);
                return Truth(a > number(x.b));
            }
            case Op::LessEqual: {
                const double a = number(x.a);
                return Truth(a <= number(x.b));
            }
            case Op::GreaterEqual: {
                const double a = number(x.a);
                return Truth(a >= number(x.b));
            }
            case Op::TextEqual:
            case Op::TextNotEqual:
            case Op::TextLess:
            case Op::TextGreater:
            case Op::TextLessEqual:
            case Op::TextGreaterEqual: {
                std::string leftScratch, rightScratch;
                const std::string& a = textRef(x.a, leftScratch);
                const int order = a.compare(textRef(x.b, rightScratch));  // bytes, unsigned
                switch (x.op) {
                    case Op::TextEqual: return Truth(order == 0);
                    case Op::TextNotEqual: return Truth(order != 0);
                    case Op::TextLess: return Truth(order < 0);
                    case Op::TextGreater: return Truth(order > 0);
                    case Op::TextLessEqual: return Truth(order <= 0);
                    default: return Truth(order >= 0);
                }
            }
            case Op::Not: return ~ToInt32(number(x.a));
            case Op::And: {
                const int32_t a = ToInt32(number(x.a));
                return a & ToInt32(number(x.b));
            }
            case Op::Or: {
                const int32_t a = ToInt32(number(x.a));
                return a | ToInt32(number(x.b));
            }
            case Op::Rnd: return Rnd(x.a < 0 ? 1 : number(x.a));
            case Op::Val: {
                std::string scratch;
                return ValText(textRef(x.a, scratch));
            }
            case Op::Peek: return Peek(number(x.a));
            case Op::Len: {
                std::string scratch;
                return static_cast<double>(textRef(x.a, scratch).size());
            }
            case Op::Asc: {
                std::string scratch;
                const std::string& t = textRef(x.a, scratch);
                if (t.empty()) throw RunFault{kTextInvalidArgument};
                return static_cast<unsigned char>(t[0]);
            }
            case Op::Int: return std::floor(number(x.a));
            case Op::Abs: return std::fabs(number(x.a));
            case Op::Sgn: {
                const double v = number(x.a);
                return v > 0 ? 1 : v < 0 ? -1 : 0;
            }
            case Op::Sqr: {
                const double v = number(x.a);
                if (v < 0) throw RunFault{kTextInvalidArgument};
                return std::sqrt(v);
            }
            case Op::Sin: return std::sin(number(x.a));
            case Op::Cos: return std::cos(number(x.a));
            case Op::Tan: return std::tan(number(x.a));
            case Op::Atn: return std::atan(number(x.a));
            case Op::Log: {
                const double v = number(x.a);
                if (!(v > 0)) throw RunFault{kTextInvalidArgument};
                return std::log(v);
            }
            case Op::Exp: return std::exp(number(x.a));
            case Op::FnNumber: {
                double result = 0;
                call(x, [&](int32_t body) { result = number(body); });
                return result;
            }
            default: throw RunFault{kTextTypeMismatch};
        }
    }

    // The text of `e`: a constant or a variable by reference, anything else built in `scratch`.
    const std::string& textRef(int32_t e, std::string& scratch) {
        const Expr& x = node(e);
        if (x.op == Op::Text) return p_.texts[static_cast<std::size_t>(x.slot)];
        if (x.op == Op::TextVar) return texts_[static_cast<std::size_t>(x.slot)];
        scratch = text(e);
        return scratch;
    }

    std::string text(int32_t e) {
        const Expr& x = node(e);
        switch (x.op) {
            case Op::Text: return p_.texts[static_cast<std::size_t>(x.slot)];
            case Op::TextVar: return texts_[static_cast<std::size_t>(x.slot)];
            case Op::TextElement: return element(textArrays_[static_cast<std::size_t>(x.slot)], x.a, x.b);
            case Op::Concat: {
                std::string out = text(x.a);
                std::string scratch;
                const std::string& tail = textRef(x.b, scratch);
                CheckLength(out.size() + tail.size());
                return out.append(tail);
            }
            case Op::Inkey: {
                std::string key;
                InKey(key);
                return key;
            }
            case Op::Time: return TimeText();
            case Op::Left: {
                std::string scratch;
                const std::string& t = textRef(x.a, scratch);
                return LeftText(t, number(x.b));
            }
            case Op::Right: {
                std::string scratch;
                const std::string& t = textRef(x.a, scratch);
                const double count = number(x.b);
                if (!(count >= 1)) return {};
                if (count >= static_cast<double>(t.size())) return t;
                return t.substr(t.size() - static_cast<std::size_t>(count));
            }
            case Op::Mid: {
                std::string scratch;
                const std::string& t = textRef(x.a, scratch);
                const double start = std::trunc(number(x.b));
                const double count = x.c < 0 ? static_cast<double>(t.size()) : std::trunc(number(x.c));
                if (!(start >= 1) || !(count >= 0)) throw RunFault{kTextInvalidArgument};
                if (start > static_cast<double>(t.size())) return {};
                const auto from = static_cast<std::size_t>(start) - 1;
                const double room = static_cast<double>(t.size() - from);
                return t.substr(from, static_cast<std::size_t>(count < room ? count : room));
            }
            case Op::Str: return NumberText(number(x.a));
            case Op::FnText: {
                std::string result;
                call(x, [&](int32_t body) { result = text(body); });
                return result;
            }
            case Op::Chr: {
                const double code = std::trunc(number(x.a));
                if (!(code >= 0 && code <= 255)) throw RunFault{kTextInvalidArgument};
                return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
            }
            default: throw RunFault{kTextTypeMismatch};
        }
    }

    // ---- the memory budget: the arrays' elements and the texts' characters together ----
    void charge(std::size_t bytes) {
        if (options_.memoryBudget_bytes != 0 && bytes > options_.memoryBudget_bytes - used_bytes_)
            throw RunFault{kTextOutOfMemory};
        used_bytes_ += bytes;
    }
    void release(std::size_t bytes) { used_bytes_ -= std::min(bytes, used_bytes_); }
    void store(std::string& variable, std::string value) {
        release(variable.size());
        charge(value.size());
        variable = std::move(value);
    }

    // ---- arrays ----
    template <typename Value>
    void make(Array<Value>& array, const std::vector<double>& bounds) {
        if (array.made) throw RunFault{kTextAlreadyDimensioned};
        double size = 1;
        for (double bound : bounds) {
            if (!(bound >= 0)) throw RunFault{kTextInvalidArgument};
            size *= std::trunc(bound) + 1;
            if (size > kLargestArray) throw RunFault{kTextArrayTooBig};
        }
        for (double bound : bounds) array.bounds.push_back(static_cast<int32_t>(bound));
        charge(static_cast<std::size_t>(size) * sizeof(Value));
        array.values.assign(static_cast<std::size_t>(size), Value{});
        array.made = true;
    }

    // The element at the indexes `first`..`first + count - 1`; an array met before any DIM
    // gets 0..10 in each of the dimensions it is used with.
    template <typename Value>
    Value& element(Array<Value>& array, int32_t first, int32_t count) {
        if (!array.made) make(array, std::vector<double>(static_cast<std::size_t>(count), 10.0));
        if (static_cast<std::size_t>(count) != array.bounds.size()) throw RunFault{kTextIndexOutsideDim};
        if (count == 1) {  // the common case, without the loop
            const double index = number(p_.indexes[static_cast<std::size_t>(first)]);
            if (!(index > -1 && index < static_cast<double>(array.bounds[0]) + 1)) throw RunFault{kTextIndexOutsideDim};
            return array.values[static_cast<std::size_t>(index)];
        }
        std::size_t offset = 0;
        for (int32_t k = 0; k < count; ++k) {
            const double index = std::trunc(number(p_.indexes[static_cast<std::size_t>(first + k)]));
            const int32_t bound = array.bounds[static_cast<std::size_t>(k)];
            if (!(index >= 0 && index <= bound)) throw RunFault{kTextIndexOutsideDim};
            offset = offset * (static_cast<std::size_t>(bound) + 1) + static_cast<std::size_t>(index);
        }
        return array.values[offset];
    }

    double& numberAt(const Target& t) {
        if (!t.isElement) return numbers_[static_cast<std::size_t>(t.slot)];
        return element(numberArrays_[static_cast<std::size_t>(t.slot)], t.firstIndex, t.indexCount);
    }
    std::string& textAt(const Target& t) {
        if (!t.isElement) return texts_[static_cast<std::size_t>(t.slot)];
        return element(textArrays_[static_cast<std::size_t>(t.slot)], t.firstIndex, t.indexCount);
    }

    // ---- statements ----
    int32_t jump(int32_t to, int64_t line) {
        if (to == kNoSuchLine) throw RunFault{kTextNoSuchLine, std::to_string(line)};
        return to;
    }

    int32_t gosub(int32_t back, int32_t to) {
        if (gosubDepths_.size() >= kDeepestGosub) throw RunFault{kTextGosubTooDeep};
        StackPush(back, gosubStack_);
        gosubDepths_.push_back(loops_.size());
        return to;
    }

    // A DEF FN function: its parameters hold the arguments while `evaluate` runs its body,
    // then get their own values back.
    template <typename Evaluate>
    void call(const Expr& x, Evaluate evaluate) {
        const UserFunction& f = p_.functions[static_cast<std::size_t>(x.slot)];
        if (f.body < 0) throw RunFault{kTextUndefinedFunction, f.name};
        if (static_cast<std::size_t>(x.b) != f.params.size()) throw RunFault{kTextInvalidArgument};
        if (calls_ >= kDeepestFunctionCall) throw RunFault{kTextTooDeeplyNested};
        std::vector<double> numbers;
        std::vector<std::string> texts;
        for (int32_t k = 0; k < x.b; ++k) {
            const int32_t argument = p_.indexes[static_cast<std::size_t>(x.a + k)];
            if (node(argument).isText != f.paramIsText[static_cast<std::size_t>(k)]) throw RunFault{kTextTypeMismatch};
            if (f.paramIsText[static_cast<std::size_t>(k)])
                texts.push_back(text(argument));
            else
                numbers.push_back(number(argument));
        }
        // The parameters and the arguments trade values, before the body and again after it.
        const auto trade = [&] {
            std::size_t n = 0, t = 0;
            for (std::size_t k = 0; k < f.params.size(); ++k) {
                const auto slot = static_cast<std::size_t>(f.params[k]);
                if (f.paramIsText[k])
                    std::swap(texts_[slot], texts[t++]);
                else
                    std::swap(numbers_[slot], numbers[n++]);
            }
        };
        trade();
        ++calls_;
        evaluate(f.body);
        --calls_;
        trade();
    }

    void print(const Stmt& s) {
        for (int32_t k = 0; k < s.b; ++k) {
            const PrintItem& item = p_.printItems[static_cast<std::size_t>(s.a + k)];
            // The item is written with the line's end when one follows it, in one write.
            const uint8_t mode = item.mode == 0 ? 0 : 1;
            if (item.expr < 0) {
                if (mode == 0) EndLine();
            } else if (item.kind == PrintItem::Tab) {
                Tab(number(item.expr));
                if (mode == 0) EndLine();
            } else if (item.kind == PrintItem::Spc) {
                Spc(number(item.expr));
                if (mode == 0) EndLine();
            } else if (node(item.expr).isText) {
                std::string scratch;
                PrintTextItem(textRef(item.expr, scratch), mode);
            } else {
                PrintNumberItem(number(item.expr), mode);
            }
            if (stopRequested) return;
            if (item.mode == 2) NextZone();
        }
    }

    // INPUT: the prompt and "? ", one typed line for all the variables (more lines while
    // items are missing, after "?? "), and the whole statement again after "Redo from start"
    // when a number variable gets something else. The answer stands on the screen after the
    // prompt, and the cursor goes to the next line. With a comma after the prompt nothing
    // but the prompt is written, as the game's own INPUT does.
    void input(const Stmt& s) {
        const bool plain = s.b == 2;
        for (;;) {
            if (s.a >= 0) {
                const std::string& prompt = p_.texts[static_cast<std::size_t>(node(s.a).slot)];
                PrintTextItem(prompt, 1);
            }
            if (!plain) PrintSpoken("? ", std::string(), 1);
            std::vector<std::string> items;
            if (!readItems(items, static_cast<std::size_t>(s.d), plain)) return;
            if (stopRequested) return;
            bool numbersOk = true;
            for (int32_t k = 0; k < s.d && k < static_cast<int32_t>(items.size()); ++k) {
                const Target& t = p_.targets[static_cast<std::size_t>(s.c + k)];
                const std::string& item = items[static_cast<std::size_t>(k)];
                if (!t.isText && !item.empty() && !IsValNumber(item)) numbersOk = false;
            }
            if (!numbersOk) {
                PrintText(Text(kTextRedoFromStart), 0);
                continue;
            }
            for (int32_t k = 0; k < s.d && k < static_cast<int32_t>(items.size()); ++k) {
                const Target& t = p_.targets[static_cast<std::size_t>(s.c + k)];
                const std::string& item = items[static_cast<std::size_t>(k)];
                if (item.empty()) continue;  // nothing typed: the variable keeps its value
                if (t.isText)
                    store(textAt(t), item);
                else
                    numberAt(t) = ValText(item);
            }
            return;
        }
    }

    // Lines typed until `count` items are there; false when the dialog was closed or the
    // first line is empty (the variables keep their values).
    static bool readItems(std::vector<std::string>& items, std::size_t count, bool plain) {
        for (;;) {
            std::string line;
            if (!InputLine(line)) {
                if (!plain) EndLine();
                return false;
            }
            if (!plain) PrintSpoken(line, std::string(), 0);
            if (line.empty()) return !items.empty();
            SplitInputItems(line, items);
            if (items.size() >= count) return true;
            PrintSpoken("?? ", Text(kTextEnterData), 1);
        }
    }

    void read(const Stmt& s) {
        for (int32_t k = 0; k < s.d; ++k) {
            if (nextData_ >= p_.data.size()) throw RunFault{kTextOutOfData};
            const DataItem& item = p_.data[nextData_++];
            const Target& t = p_.targets[static_cast<std::size_t>(s.c + k)];
            if (t.isText) {
                store(textAt(t), item.text);
            } else if (item.text.empty()) {
                numberAt(t) = 0;
            } else {
                if (item.quoted || !IsValNumber(item.text)) throw RunFault{kTextDataNotNumber, item.text};
                numberAt(t) = ValText(item.text);
            }
        }
    }

    void let(const Stmt& s) {
        const Target& t = p_.targets[static_cast<std::size_t>(s.a)];
        if (t.isText) {
            std::string& variable = textAt(t);
            store(variable, text(s.b));
        } else {
            double& variable = numberAt(t);
            variable = number(s.b);
        }
    }

    int32_t forLoop(const Stmt& s, int32_t body) {
        const double start = number(s.a);
        const double limit = number(s.b);
        const double step = s.c < 0 ? 1 : number(s.c);
        numbers_[static_cast<std::size_t>(s.slot)] = start;
        // A FOR of a variable whose loop is open in the same subroutine starts that loop
        // again; the loops open where the subroutine was called are not its own.
        const std::size_t own = gosubDepths_.empty() ? 0 : gosubDepths_.back();
        for (std::size_t k = loops_.size(); k-- > own;)
            if (loops_[k].slot == s.slot) {
                loops_.resize(k);
                break;
            }
        if (!WithinLoop(start, limit, step)) {
            if (s.target < 0) throw RunFault{kTextForWithoutNext};
            return s.target;
        }
        loops_.push_back({s.slot, limit, step, body});
        return body;
    }

    int32_t next(const Stmt& s, int32_t after) {
        const int32_t count = s.b == 0 ? 1 : s.b;
        for (int32_t k = 0; k < count; ++k) {
            std::size_t at = loops_.size();
            if (s.b == 0) {
                if (at == 0) throw RunFault{kTextNextWithoutFor};
                --at;
            } else {
                const int32_t slot = p_.indexes[static_cast<std::size_t>(s.a + k)];
                while (at > 0 && loops_[at - 1].slot != slot) --at;
                if (at == 0) throw RunFault{kTextNextWithoutFor};
                --at;
            }
            loops_.resize(at + 1);  // loops opened inside this one end here
            const ForLoop& loop = loops_[at];
            double& variable = numbers_[static_cast<std::size_t>(loop.slot)];
            variable += loop.step;
            if (WithinLoop(variable, loop.limit, loop.step)) return loop.body;
            loops_.pop_back();
        }
        return after;
    }

    void dim(const Stmt& s) {
        for (int32_t k = 0; k < s.b; ++k) {
            const DimItem& item = p_.dims[static_cast<std::size_t>(s.a + k)];
            std::vector<double> bounds;
            for (int32_t i = 0; i < item.indexCount; ++i)
                bounds.push_back(number(p_.indexes[static_cast<std::size_t>(item.firstIndex + i)]));
            if (item.isText)
                make(textArrays_[static_cast<std::size_t>(item.slot)], bounds);
            else
                make(numberArrays_[static_cast<std::size_t>(item.slot)], bounds);
        }
    }

    const Program& p_;
    const RunOptions options_;
    std::vector<double> numbers_;
    std::vector<std::string> texts_;
    std::vector<Array<double>> numberArrays_;
    std::vector<Array<std::string>> textArrays_;
    std::vector<ForLoop> loops_;
    IntStack gosubStack_ = nullptr;
    std::vector<std::size_t> gosubDepths_;  // the open loops at each GOSUB
    std::size_t nextData_ = 0;              // the DATA item READ takes next
    int calls_ = 0;                         // DEF FN calls under way
    int32_t current_ = 0;
    uint64_t steps_ = 0;          // statements begun, up to the last checkpoint
    std::size_t used_bytes_ = 0;  // charged to the memory budget
    uint64_t countdown_ = 0;      // statements until the next checkpoint
    uint64_t period_ = 0;         // what the countdown started from
    bool stepwise_ = false;       // a checkpoint before every statement
    bool trace_ = false;          // TRON
    int64_t tracedLine_ = -1;     // the line of the statement before, while stepwise
    std::chrono::steady_clock::time_point lastEvents_;
};

// The run as a debugger sees it while it waits before a statement.
class Pause final : public PausedRun {
public:
    explicit Pause(Machine& machine) : machine_(machine) {}
    int32_t statement() const override { return machine_.current_; }
    int64_t line() const override { return machine_.currentLine(); }
    std::string usedVariables() const override { return machine_.usedVariables(machine_.current_); }
    std::optional<std::string> valueOf(std::string_view name) const override { return machine_.valueOf(name); }

private:
    Machine& machine_;
};

[[gnu::cold]] void Machine::beforeStatement() {
    const auto i = static_cast<std::size_t>(current_);
    Debugger* debugger = options_.debugger;
    const bool added = i < p_.sources.size() && p_.sources[i].added;
    if (debugger != nullptr && !added && debugger->pauseBefore(p_, current_)) {
        debugger->paused(Pause(*this));
        if (stopRequested) return;
        lastEvents_ = std::chrono::steady_clock::now();  // the debugger ran the event loop
    }
    const int64_t line = p_.statements[i].line;
    // A new line, the same line begun again, or a jump back into a line left before.
    if (trace_ && (line != tracedLine_ || StartsLine(p_, current_))) {
        const std::string number = std::to_string(line);
        PrintSpoken("[" + number + "]", number, 1);
    }
    tracedLine_ = line;
}

// Marks the run for its duration, however it ends.
struct RunningScope {
    RunningScope() {
        running = true;
        stopRequested = false;
    }
    ~RunningScope() { running = false; }
};

}  // namespace

void Run(const Program& program, const RunOptions& options) {
    if (program.statements.empty()) return;
    RunningScope scope;
    Machine machine(program, options);
    const auto failed = [&](const std::string& what) {
        const int64_t line = machine.currentLine();
        return RunError(TextWith(kTextErrorInLine, std::to_string(line), what), line);
    };
    try {
        machine.run();
    } catch (const RunFault& fault) {
        if (fault.text == kTextStepLimit) {
            const RunError error = failed(Text(fault.text));
            throw StepLimitReached(error.what(), error.line());
        }
        throw failed(TextWith(fault.text, fault.detail));
    } catch (const std::bad_alloc&) {
        // Beyond the budget, the system itself refused: the same message, not an abort.
        throw failed(Text(kTextOutOfMemory));
    } catch (const KvError& error) {
        throw failed(error.what());
    }
}

void RequestStop() { stopRequested = true; }
bool Running() { return running; }

}  // namespace basic
