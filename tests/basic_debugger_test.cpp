// Debugging BASIC programs on the fake host: a debugger that steps and stops at breakpoints
// through the interpreter's pauses, the statements' texts and the variables it reads while a
// run waits, the editor's check of one line, and the TRON trace.

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basic/Debugger.h"
#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "basic/Program.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "tests/fakes/BasicRunTest.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/SpokenTexts.h"

namespace {

using Lines = std::vector<std::string>;

// Pauses where `where` says; at each pause records the statement ("10 A = 1" for the first
// of its line, "10 : B = 2" for one after it) and then does `atPause`.
struct RecordingDebugger : basic::Debugger {
    std::function<bool(const basic::Program&, int32_t)> where = [](const basic::Program&, int32_t) { return true; };
    std::function<void(const basic::PausedRun&)> atPause = [](const basic::PausedRun&) {};
    int asked = 0;
    Lines pauses;

    bool pauseBefore(const basic::Program& program, int32_t statement) override {
        ++asked;
        program_ = &program;
        return where(program, statement);
    }
    void paused(const basic::PausedRun& run) override {
        const int32_t i = run.statement();
        pauses.push_back(std::to_string(run.line()) + (basic::StartsLine(*program_, i) ? " " : " : ") +
                         Cp1250ToUtf8(basic::StatementText(*program_, i)));
        atPause(run);
    }

private:
    const basic::Program* program_ = nullptr;
};

// The first statement of `line`, each time the line is entered.
std::function<bool(const basic::Program&, int32_t)> AtLine(int64_t line) {
    return [line](const basic::Program& program, int32_t i) {
        return program.statements[static_cast<std::size_t>(i)].line == line && basic::StartsLine(program, i);
    };
}

class DebuggerTest : public BasicRunTest {
protected:
    RecordingDebugger debugger;

    // Loads UTF-8 source and runs it under the debugger, without pumping events.
    void debug(const std::string& utf8, uint64_t maxSteps = 0) {
        const auto program = basic::Load(basic::SourceToCp1250(utf8));
        basic::RunOptions options{maxSteps, 0};
        options.debugger = &debugger;
        basic::Run(*program, options);
    }
    void clearScreen() {
        host.screen.clear();
        for (int i = 0; i < kScreenLines; ++i) host.screen.appendLine("");
        screenCursor->SetLine(0);
        screenCursor->SetColumn(0);
        spoken.texts.clear();
    }
    Lines screen() const {
        Lines out;
        for (int i = 0; i < host.screen.lineCount(); ++i) out.push_back(Cp1250ToUtf8(host.screen.trimmed(i)));
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
};

TEST_F(DebuggerTest, SteppingPausesBeforeEachStatementAsWritten) {
    struct Case {
        const char* program;
        Lines pauses;
    };
    const Case cases[] = {
        // Several statements on a line; IF ... THEN with a line number goes there in one step;
        // a subroutine and back; a loop on one line, its body twice.
        {"10 A = 1: B = 2\n20 IF A < B THEN 50\n30 PRINT \"no\"\n50 GOSUB 100\n"
         "60 FOR I = 1 TO 2: PRINT I;: NEXT\n70 END\n100 A = A + 1 : RETURN",
         {"10 A = 1", "10 : B = 2", "20 IF A < B THEN 50", "50 GOSUB 100", "100 A = A + 1", "100 : RETURN",
          "60 FOR I = 1 TO 2", "60 : PRINT I;", "60 : NEXT", "60 : PRINT I;", "60 : NEXT", "70 END"}},
        // An IF is the whole of its text; the statements of its THEN or ELSE part follow one by
        // one. A remark after ' is not part of the statement before it; REM keeps its remark.
        {"10 IF 1 > 2 THEN PRINT \"x\" ELSE PRINT \"y\": A = 3 ' the other way\n20 REM done",
         {"10 IF 1 > 2 THEN PRINT \"x\" ELSE PRINT \"y\": A = 3", "10 : PRINT \"y\"", "10 : A = 3", "20 REM done"}},
        {"10 IF 1 THEN 30 ELSE 20\n20 END\n30 ON 2 GOTO 20, 40\n40 PRINT",
         {"10 IF 1 THEN 30 ELSE 20", "30 ON 2 GOTO 20, 40", "40 PRINT"}},
        // The old way of writing, keywords touching names; an empty line; DATA and READ.
        {"10 FORI=1TO1:PRINTI:NEXTI\n20\n30 DATA 5, \"a:b\": READ N, T$",
         {"10 FORI=1TO1", "10 : PRINTI", "10 : NEXTI", "20 ", "30 DATA 5, \"a:b\"", "30 : READ N, T$"}},
    };
    for (const Case& c : cases) {
        debugger.pauses.clear();
        debug(c.program);
        EXPECT_EQ(debugger.pauses, c.pauses) << c.program;
    }
}

TEST_F(DebuggerTest, ABreakpointPausesEachTimeItsLineIsEntered) {
    Lines values;
    debugger.where = AtLine(30);
    debugger.atPause = [&](const basic::PausedRun& run) { values.push_back(run.valueOf("I").value_or("?")); };
    debug("10 FOR I = 1 TO 3\n20 GOSUB 30: NEXT I: END\n30 J = I: RETURN");
    EXPECT_EQ(debugger.pauses, (Lines{"30 J = I", "30 J = I", "30 J = I"}));
    EXPECT_EQ(values, (Lines{"1", "2", "3"}));
    EXPECT_EQ(screen(), Lines{});
}

TEST_F(DebuggerTest, AStopWhilePausedEndsTheRunBeforeTheStatement) {
    debugger.where = AtLine(20);
    debugger.atPause = [](const basic::PausedRun&) { basic::RequestStop(); };
    debug("10 PRINT \"a\"\n20 PRINT \"b\"\n30 PRINT \"c\"");
    EXPECT_EQ(screen(), Lines{"a"});
    EXPECT_EQ(spoken.texts, Lines{"a"});
    EXPECT_FALSE(basic::Running());
    // The next run starts afresh.
    debugger.atPause = [](const basic::PausedRun&) {};
    clearScreen();
    debug("10 PRINT \"a\"\n20 PRINT \"b\"");
    EXPECT_EQ(screen(), (Lines{"a", "b"}));
}

// Each case sets variables on line 10 and pauses before line 20.
TEST_F(DebuggerTest, TheVariablesAStatementUsesAreSaidWithTheirValues) {
    struct Case {
        const char* before;
        const char* statement;
        const char* said;
    };
    const Case cases[] = {
        {"A = 5: B$ = \"hello\"", "PRINT A; B$; A", "A is 5, B$ is hello"},
        {"A = 2", "A = A * 3 + C", "A is 2, C is 0"},
        {"X = 1.5: Y = -0.25: Z = 12345678", "IF X > Y THEN PRINT Z ELSE W = 1",
         "X is 1.5, Y is -.25, Z is 1.234568E+07, W is 0"},
        {"T$ = \"ab\"", "T$ = T$ + U$", "T$ is ab, U$ is "},
        {"S = 2", "FOR I = 1 TO S STEP S / 2", "I is 0, S is 2"},
        {"FOR J = 4 TO 5", "NEXT", "J is 4"},
        {"N$ = \"ann\"", "INPUT \"name\"; N$, M", "N$ is ann, M is 0"},
        // Elements with their indexes worked out, then the variables of the indexes.
        {"DIM D(5): D(3) = 7: I = 3", "PRINT D(I); D(I + 1); D(3)", "D(3) is 7, I is 3, D(4) is 0"},
        {"DIM E$(2, 2): E$(1, 2) = \"x\"", "E$(1, 2.5) = E$(1, 2) + \"y\"", "E$(1, 2) is x"},
        // Left out: an element outside its array, of an array not made yet, or whose index
        // would change something to work out.
        {"DIM D(2): I = 5", "PRINT D(I)", "I is 5"},
        {"I = 1", "Q(I) = 2", "I is 1"},
        {"DIM D(10): DEF FNA(X) = X * 2: K = 1", "PRINT D(RND * 10); D(FNA(K))", "K is 1"},
        {"", "GOTO 10", ""},
    };
    for (const Case& c : cases) {
        std::string said = "(not paused)";
        debugger.where = AtLine(20);
        debugger.atPause = [&](const basic::PausedRun& run) {
            said = Cp1250ToUtf8(run.usedVariables());
            basic::RequestStop();
        };
        debug(std::string("10 ") + c.before + "\n20 " + c.statement);
        EXPECT_EQ(said, c.said) << c.statement;
    }
    // In the interface language.
    languageBase = 1000;
    std::string said;
    debugger.atPause = [&](const basic::PausedRun& run) { said = Cp1250ToUtf8(run.usedVariables()); };
    debug("10 A = 5: B$ = \"č\"\n20 PRINT A, B$");
    EXPECT_EQ(said, "A je 5, B$ je č");
}

TEST_F(DebuggerTest, AnyVariableOrElementIsFoundByItsName) {
    std::vector<std::pair<std::string, std::optional<std::string>>> asked = {
        {"A", "5"},
        {"a", "5"},
        {"b$", "čaj"},
        {"C", "0"},  // used only later: it has its starting value
        {"D(3)", "7"},
        {" d( 3 ) ", "7"},
        {"D(0)", "0"},
        {"D(3.7)", "7"},  // the run cuts indexes toward zero too
        {"E$(1, 2)", "x"},
        {"E$(1,2)", "x"},
        // Nothing: no such variable, an index outside, a wrong count of indexes, an array not
        // made yet, an index that is not a number, or a name that is not one.
        {"Z", std::nullopt},
        {"A$", std::nullopt},
        {"D", std::nullopt},
        {"D(4)", std::nullopt},
        {"D(-1)", std::nullopt},
        {"D(1, 1)", std::nullopt},
        {"Q(1)", std::nullopt},
        {"D(I)", std::nullopt},
        {"D(3", std::nullopt},
        {"D(3) + 1", std::nullopt},
        {"", std::nullopt},
    };
    std::vector<std::optional<std::string>> expected, found;
    for (const auto& [name, value] : asked) expected.push_back(value);
    debugger.where = AtLine(20);
    debugger.atPause = [&](const basic::PausedRun& run) {
        for (const auto& [name, value] : asked) {
            const std::optional<std::string> got = run.valueOf(name);
            found.push_back(got ? std::optional<std::string>(Cp1250ToUtf8(*got)) : std::nullopt);
        }
    };
    debug("10 A = 5: b$ = \"čaj\": DIM D(3), E$(1, 2): D(3) = 7: E$(1, 2) = \"x\"\n20 END\n30 PRINT C, Q(1)");
    EXPECT_EQ(found, expected);
}

TEST_F(DebuggerTest, TheEditorsLineCheckSaysWhatIsWrongWithoutTheLineNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"20 IF X = 1 PRINT 2", "THEN expected"},
        {"20 IF X = 1 THEN", "nothing after THEN"},
        {"10 PRINT \"open", "text without closing quote"},
        {"10 PRONT 5", "unknown statement PRONT"},
        {"10 A = 1 # 2", "unexpected #"},
        {"PRINT 1", "line number expected"},
        {"123456789012 PRINT 1", "line number expected"},
        // Lines that load, a jump to a line not there among them: it fails only when taken.
        {"10 GOTO 500", ""},
        {"10 FORI=1TO9: TRON: TROFF", ""},
        {"  30 PRINT 1 ' note", ""},
        {"10", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Cp1250ToUtf8(basic::CheckLine(c.line)), c.message) << c.line;
    languageBase = 1000;
    EXPECT_EQ(Cp1250ToUtf8(basic::CheckLine("5 IF 1 PRINT")), "očekáváno THEN");
}

// The run's step budget holds statement for statement whether a debugger looks before each
// statement or the run looks every so often (here a budget of whole periods of its looks).
TEST_F(DebuggerTest, TheStepBudgetCountsEveryStatementUnderADebugger) {
    struct Case {
        uint64_t maxSteps;
        bool debugged;
        std::size_t printed;  // a loop of three statements prints at the second of each
    };
    const Case cases[] = {{1, true, 0}, {5, true, 2}, {5, false, 2}, {2048, true, 683}, {2048, false, 683}};
    for (const Case& c : cases) {
        spoken.texts.clear();
        const auto program = basic::Load("10 A = A + 1\n20 PRINT A;\n30 GOTO 10");
        basic::RunOptions options{c.maxSteps, 0};
        if (c.debugged) options.debugger = &debugger;
        debugger.asked = 0;
        debugger.where = [](const basic::Program&, int32_t) { return false; };
        EXPECT_THROW(basic::Run(*program, options), basic::StepLimitReached) << c.maxSteps;
        EXPECT_EQ(spoken.texts.size(), c.printed) << c.maxSteps << (c.debugged ? " debugged" : "");
        EXPECT_EQ(debugger.asked, c.debugged ? static_cast<int>(c.maxSteps) : 0);
    }
}

class TraceTest : public DebuggerTest {
protected:
    void run(const std::string& utf8, uint64_t maxSteps = 0) {
        clearScreen();
        basic::Run(*basic::Load(basic::SourceToCp1250(utf8)), {maxSteps, 0});
    }
};

TEST_F(TraceTest, TronWritesAndSaysEachLineAsItIsEntered) {
    struct Case {
        const char* program;
        Lines screen;
        Lines said;
    };
    const Case cases[] = {
        // Into a subroutine and back into the middle of the line that called it; TROFF ends it.
        {"10 TRON\n20 A = 1: B = 2\n30 GOSUB 60: A = 3\n40 TROFF\n50 PRINT \"done\": END\n60 RETURN",
         {"[20][30][60][30][40]done"},
         {"20", "30", "60", "30", "40", "done"}},
        // Not the line of TRON itself; a loop within one line is not its line entered again, a
        // jump to a line's start is.
        {"10 TRON: FOR I = 1 TO 2: PRINT I;: NEXT\n20 IF I < 4 THEN I = I + 1: GOTO 20\n30 PRINT",
         {" 1  2 [20][20][30]"},
         {"1", "2", "20", "20", "30"}},
    };
    for (const Case& c : cases) {
        run(c.program);
        EXPECT_EQ(screen(), c.screen) << c.program;
        EXPECT_EQ(spoken.texts, c.said) << c.program;
    }
    // Each run starts without the trace.
    run("10 PRINT 1");
    EXPECT_EQ(screen(), Lines{" 1"});
}

TEST_F(TraceTest, TheStepBudgetHoldsWhenTheTraceStarts) {
    EXPECT_THROW(run("10 TRON\n20 A = A + 1\n30 PRINT A;\n40 GOTO 20", 7), basic::StepLimitReached);
    EXPECT_EQ(screen(), Lines{"[20][30] 1 [40][20][30] 2 [40]"});
}

}  // namespace
