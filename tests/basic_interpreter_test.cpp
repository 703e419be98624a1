// The BASIC interpreter on the fake host: what programs print and say, the messages of
// programs that do not load or fail while they run, INPUT of numbers, and stopping.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "runtime/GosubStack.h"
#include "runtime/Input.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "tests/fakes/BasicRunTest.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/SpokenTexts.h"

namespace {

using Lines = std::vector<std::string>;

class BasicTest : public BasicRunTest {
protected:
    // Loads UTF-8 source and runs it without pumping on its own.
    void run(const std::string& utf8, basic::RunOptions options = {0, 0}) {
        basic::Run(*basic::Load(basic::SourceToCp1250(utf8)), options);
    }
    // The screen's written lines (UTF-8, trailing blanks removed) up to the last non-empty one.
    Lines screen() const {
        Lines out;
        for (int i = 0; i < host.screen.lineCount(); ++i) out.push_back(Cp1250ToUtf8(host.screen.trimmed(i)));
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    std::string loadError(const std::string& utf8) {
        try {
            basic::Load(basic::SourceToCp1250(utf8));
        } catch (const basic::LoadError& error) {
            return Cp1250ToUtf8(error.what());
        }
        return "(loaded)";
    }
    std::string runError(const std::string& utf8) {
        try {
            run(utf8);
        } catch (const KvError& error) {
            return Cp1250ToUtf8(error.what());
        }
        return "(ran)";
    }
};

TEST_F(BasicTest, ProgramsPrintWhatTheyCompute) {
    struct Case {
        const char* program;
        Lines screen;
    };
    const Case cases[] = {
        // PRINT's separators are the runtime's three modes; each item stands where it ends.
        {"10 PRINT \"a\"; \"b\", \"c\"\n20 PRINT 1: PRINT\n30 PRINT ,\"t\"",
         {"ab            c", " 1", "", "              t"}},
        // Precedence: ^ over unary minus over * / MOD over + - over comparisons over NOT, AND, OR.
        {"10 PRINT 2 + 3 * 4; \" \"; -2 ^ 2; \" \"; 2 ^ 3 ^ 2; \" \"; 7 MOD 3; \" \"; -7 MOD 3",
         {" 14  -4   64   1  -1"}},
        {"10 PRINT 1 < 2; 2 < 1; NOT 0; 5 AND 3; 5 OR 3; 1 + 2 = 3 AND 4 > 3", {"-1  0 -1  1  7 -1"}},
        {"10 A = 7: B = A / 2: PRINT B; INT(-B); ABS(-3); SGN(-2); SQR(16)", {" 3.5 -4  3 -1  4"}},
        // Texts: functions, joining, and byte comparison of the Windows-1250 letters (č is 0xE8).
        {"10 A$ = \"ahoj svet\"\n20 PRINT LEFT$(A$, 4); \"|\"; MID$(A$, 6); \"|\"; MID$(A$, 2, 3); \"|\"; "
         "RIGHT$(A$, 3); \"|\"; LEN(A$); \"|\"; MID$(A$, 20); \"|\"",
         {"ahoj|svet|hoj|vet| 9 ||"}},
        {"10 PRINT CHR$(65) + STR$(1.5) + CHR$(ASC(\"č\")); \"č\" > \"z\"; VAL(\"12.5\") + VAL(\"%FF\"); VAL(\"x\")",
         {"A 1.5č-1  267.5  0"}},
        {"10 N$ = \"ab\": N$ = N$ + N$ + \"c\": PRINT N$", {"ababc"}},
        // Jumps, subroutines and both forms of IF.
        {"10 GOSUB 100: GOSUB 100: GOTO 30\n20 PRINT \"never\"\n30 END\n100 N = N + 1: PRINT N: RETURN", {" 1", " 2"}},
        {"10 FOR I = 1 TO 4\n20 IF I = 2 THEN PRINT \"two\"; ELSE IF I = 3 THEN 40 ELSE PRINT I;\n30 NEXT I: END\n"
         "40 PRINT \"three\";: GOTO 30",
         {" 1 twothree 4"}},
        {"10 IF 0 THEN PRINT \"a\": PRINT \"b\"\n20 PRINT \"c\"", {"c"}},
        // Loops: STEP, a loop that never runs, nesting closed by one NEXT, and a restart.
        {"10 FOR I = 10 TO 1 STEP -3: PRINT I;: NEXT\n20 PRINT", {" 10  7  4  1"}},
        {"10 FOR I = 5 TO 1: PRINT \"x\";: NEXT I: PRINT I", {" 5"}},
        {"10 FOR I = 1 TO 2: FOR J = 1 TO 2: PRINT I * 10 + J;: NEXT J, I: PRINT", {" 11  12  21  22"}},
        // RETURN from inside a loop ends that loop: the NEXT after the GOSUB is I's again.
        {"10 FOR I = 1 TO 3: GOSUB 50: PRINT I;: NEXT: PRINT: END\n50 FOR J = 1 TO 9: IF J = 2 THEN RETURN\n"
         "60 NEXT J",
         {" 1  2  3"}},
        // Arrays: DIM, the automatic 0..10, two dimensions; a text array starts empty.
        {"10 DIM A(3), B$(2, 2)\n20 A(3) = 4: B$(2, 1) = \"x\": C(10) = 5\n30 PRINT A(3); B$(2, 1); C(10); "
         "B$(0, 0); \"|\"",
         {" 4 x 5 |"}},
        // Indexes are truncated toward zero; MOD of fractions keeps them.
        {"10 DIM A(3), M(1, 1): A(3.9) = 2: A(-0.5) = 1: M(1.5, -0.5) = 3\n20 PRINT A(3); A(0); M(1, 0); 5.5 MOD 2",
         {" 2  1  3  1.5"}},
        // Names and keywords in any case; a number and a text of the same name are apart.
        {"10 let Count = 2: count$ = \"n\": Print COUNT; COUNT$", {" 2 n"}},
    };
    for (const Case& c : cases) {
        host.screen.clear();
        for (int i = 0; i < kScreenLines; ++i) host.screen.appendLine("");
        screenCursor->SetLine(0);
        screenCursor->SetColumn(0);
        run(c.program);
        EXPECT_EQ(screen(), c.screen) << c.program;
    }
}

TEST_F(BasicTest, EachPrintedItemIsSpokenOnItsOwn) {
    run("10 PRINT \"score\", 12: PRINT \";pause\"");
    EXPECT_EQ(spoken.texts, (Lines{"score", "12", "pause"}));
    EXPECT_EQ(host.clock.sleeps, (std::vector<int>{300}));
}

TEST_F(BasicTest, ProgramsThatDoNotLoadNameTheLineAndTheFault) {
    struct Case {
        const char* program;
        const char* message;
    };
    const Case cases[] = {
        {"10 PRINT 1\n120 IF A = 1 PRINT 2", "Syntax error in line 120: THEN expected"},
        {"20 PRINT\n10 PRINT", "Syntax error in line 10: line numbers must increase"},
        {"10 PRINT \"open", "Syntax error in line 10: text without closing quote"},
        {"10 PRONT 5", "Syntax error in line 10: unknown statement PRONT"},
        {"10 FOR I = 1 5", "Syntax error in line 10: TO expected"},
        {"10 PRINT (1 + 2", "Syntax error in line 10: ) expected"},
        {"10 X = ", "Syntax error in line 10: expression expected"},
        {"10 A = 1 # 2", "Syntax error in line 10: unexpected #"},
        {"10 NEXT 5", "Syntax error in line 10: unexpected 5"},
        {"10 PRINT\n123456789012 PRINT 2", "Syntax error in line 2: line number expected"},
        {"10 FOR = 1 TO 2", "Syntax error in line 10: variable expected"},
    };
    for (const Case& c : cases) EXPECT_EQ(loadError(c.program), c.message) << c.program;
    // Lines no stack could take: deep parentheses, signs, IFs, and one long chain of joins.
    const std::string kDeep = "Syntax error in line 10: nested too deeply";
    EXPECT_EQ(loadError("10 A = " + std::string(100000, '(')), kDeep);
    EXPECT_EQ(loadError("10 A = " + std::string(100000, '-') + "1"), kDeep);
    std::string ifs = "10 ";
    for (int i = 0; i < 50000; ++i) ifs += "IF 1 THEN ";
    EXPECT_EQ(loadError(ifs), kDeep);
    std::string joins = "10 A$ = \"x\"";
    for (int i = 0; i < 50000; ++i) joins += " + A$";
    EXPECT_EQ(loadError(joins), kDeep);
    // Up to the limit a program is fine.
    EXPECT_EQ(loadError("10 A = " + std::string(150, '(') + "1" + std::string(150, ')')), "(loaded)");
    // A text constant is held to the length a text may grow to while the program runs.
    EXPECT_EQ(loadError("10 PRINT \"" + std::string(65536, 'x') + "\""),
              "Syntax error in line 10: text longer than 65535 characters");
    EXPECT_EQ(loadError("10 PRINT \"" + std::string(65535, 'x') + "\""), "(loaded)");
    // A character that shows as nothing is named by its code (UTF-8 or Windows-1250 source).
    for (const auto& [invisible, code] :
         std::vector<std::pair<std::string, std::string>>{{"\xC2\xA0", "0xA0"},
                                                          {std::string(1, '\0'), "0x00"},
                                                          {"\xA0", "0xA0"},
                                                          {"\x7F", "0x7F"},
                                                          {"\x01", "0x01"}})
        EXPECT_EQ(loadError("10 A = 1" + invisible + "+ 2"), "Syntax error in line 10: unexpected character " + code)
            << code;
    // The message is in the interface language.
    languageBase = 1000;
    EXPECT_EQ(loadError("5 IF 1 PRINT"), "Chyba zápisu na řádku 5: očekáváno THEN");
    EXPECT_EQ(loadError("5 A = 1\xC2\xA0+ 2"), "Chyba zápisu na řádku 5: nečekaný znak 0xA0");
}

TEST_F(BasicTest, RuntimeErrorsEndTheRunAndNameTheLine) {
    struct Case {
        const char* program;
        const char* message;
    };
    const Case cases[] = {
        {"10 A = 0\n20 PRINT 1 / A", "Division by zero in line 20"},
        {"10 PRINT 5 MOD 0", "Division by zero in line 10"},
        {"10 RETURN", "RETURN without GOSUB in line 10"},
        {"10 DIM A(3)\n20 A(4) = 1", "Index outside its DIM in line 20"},
        {"10 A(1, 2) = 1: PRINT A(1)", "Index outside its DIM in line 10"},
        {"10 PRINT 1\n30 A = \"x\"", "Type mismatch in line 30"},
        {"10 IF \"a\" THEN 10", "Type mismatch in line 10"},
        {"10 PRINT \"a\" * 2", "Type mismatch in line 10"},
        {"10 NEXT", "NEXT without FOR in line 10"},
        {"10 FOR I = 1 TO 2: NEXT J", "NEXT without FOR in line 10"},
        {"10 FOR I = 2 TO 1", "FOR without NEXT in line 10"},
        {"10 DIM A(2): DIM A(3)", "Array already dimensioned in line 10"},
        {"10 PRINT CHR$(300)", "Invalid argument in line 10"},
        {"10 PRINT SQR(-1)", "Invalid argument in line 10"},
        {"10 PRINT MID$(\"ab\", 0)", "Invalid argument in line 10"},
        {"10 DIM A(5000, 5000)", "Array too big in line 10"},
        {"10 A$ = \"x\"\n20 A$ = A$ + A$: GOTO 20", "Text too long in line 20"},
        {"10 GOSUB 10", "Too many nested GOSUBs in line 10"},
        {"10 PRINT VAL(\"%zz\")", "'$zz' is not a valid integer value in line 10"},
        {"10 CLICK 3", "Wave 'click3' not found in line 10"},
        // A jump to a line that does not exist fails only when it is taken.
        {"10 IF 0 THEN 500\n20 GOTO 500", "line 500 does not exist in line 20"},
    };
    for (const Case& c : cases) EXPECT_EQ(runError(c.program), c.message) << c.program;
}

// A program's arrays and texts share one budget (a small one here): the statement that
// would pass it ends the run with a message in the interface language, whatever fills it.
TEST_F(BasicTest, ProgramsBeyondTheMemoryBudgetEndWithOutOfMemory) {
    struct Case {
        const char* program;
        const char* message;
    };
    const Case cases[] = {
        // 80,000 bytes of numbers fit; a second array as big does not.
        {"10 DIM A(99, 99)\n20 DIM B(99, 99)", "Out of memory in line 20"},
        // Texts of 4,096 characters stored one by one into an array, and joined onto one.
        {"10 DIM T$(100)\n20 B$ = \"x\"\n30 FOR I = 1 TO 12: B$ = B$ + B$: NEXT\n40 FOR I = 0 TO 100: T$(I) = B$: NEXT",
         "Out of memory in line 40"},
        {"10 DIM A(9000)\n20 B$ = \"x\"\n30 FOR I = 1 TO 14: B$ = B$ + B$: NEXT\n40 C$ = B$",
         "Out of memory in line 40"},
        // What a program gives back counts no more: the same text stored again and again fits.
        {"10 B$ = \"x\"\n20 FOR I = 1 TO 14: B$ = B$ + B$: NEXT\n30 FOR I = 1 TO 100: C$ = B$: C$ = \"\": NEXT",
         "(ran)"},
    };
    auto runWithBudget = [&](const std::string& program) -> std::string {
        try {
            basic::Run(*basic::Load(basic::SourceToCp1250(program)), {0, 0, 100000});
        } catch (const KvError& error) {
            return Cp1250ToUtf8(error.what());
        }
        return "(ran)";
    };
    for (const Case& c : cases) EXPECT_EQ(runWithBudget(c.program), c.message) << c.program;
    languageBase = 1000;
    EXPECT_EQ(runWithBudget(cases[0].program), "Nedostatek paměti na řádku 20");
    languageBase = 3000;
    EXPECT_EQ(runWithBudget(cases[0].program), "Nedostatok pamäte v riadku 20");
}

TEST_F(BasicTest, InputTakesItemsAndAsksAgainForANumber) {
    host.inputDialog.answers = {{"jano, 12"}, {"dvanast"}, {"3"}, {""}};
    run("10 INPUT \"Name\"; N$, A\n20 PRINT: INPUT B: INPUT C\n30 PRINT N$; A; B; C");
    // A takes the rest of the first line; "dvanast" is not a number: "Redo from start", then
    // the question again; the empty line keeps C at 0. Each answer stands after its "? ".
    EXPECT_EQ(screen(), (Lines{"Name? jano, 12", "", "? dvanast", "Redo from start", "? 3", "?", "jano 12  3  0"}));
    EXPECT_EQ(host.inputDialog.shown, 4);
    host.inputDialog.answers = {{"7"}};
    run("10 C = 5: INPUT C: PRINT C");
    EXPECT_EQ(screen().back(), " 7");
}

TEST_F(BasicTest, SoundsAndKeysGoThroughTheRuntime) {
    host.pump.events.push_back([] { pendingKey = "q"; });
    run("10 SOUND 200, 140, 0: BEEP: CLICK 6\n20 K$ = INKEY$: IF K$ = \"\" THEN 20\n30 PRINT K$");
    EXPECT_EQ(host.waves.log, (Lines{"snd10 looped 1", "snd10 rate 12800", "snd10 volume 0", "snd10 play", "snd10 stop",
                                     "beep volume 0", "beep play wait", "click6 volume 0", "click6 play wait"}));
    EXPECT_EQ(host.timer.startedIntervals, (std::vector<int>{140}));
    EXPECT_EQ(screen().back(), "q");
}

TEST_F(BasicTest, AStopRequestEndsABusyLoopAtTheNextStatement) {
    // The busy loop lets the event loop run; the Stop command arrives there.
    host.pump.events.push_back([] { basic::RequestStop(); });
    run("10 N = N + 1: GOTO 10", {0, 1});
    EXPECT_FALSE(basic::Running());
    EXPECT_GE(host.pump.passes, 1);
    // The next run starts afresh, and its GOSUB stack is the program's own.
    run("10 GOSUB 20: END\n20 PRINT \"ok\": RETURN");
    EXPECT_EQ(screen().back(), "ok");
}

TEST_F(BasicTest, AStepBudgetEndsAnEndlessProgram) {
    try {
        run("10 GOTO 10", {5000, 0});
        FAIL() << "the endless loop returned";
    } catch (const KvError& error) {
        EXPECT_STREQ(error.what(), "Step limit reached in line 10");
    }
}

TEST(BasicSource, FilesAreUtf8OrWindows1250) {
    EXPECT_EQ(basic::SourceToCp1250("\xEF\xBB\xBF"
                                    "10 PRINT \"ťava\""),
              "10 PRINT \"\x9D"
              "ava\"");
    EXPECT_EQ(basic::SourceToCp1250("10 PRINT \"\x9D"
                                    "ava\""),
              "10 PRINT \"\x9D"
              "ava\"");
    languageBase = 2000;
    try {
        basic::LoadFile("/nonexistent/x.bas");
        FAIL();
    } catch (const basic::LoadError& error) {
        EXPECT_STREQ(error.what(), "Cannot read the program /nonexistent/x.bas");
    }
}

}  // namespace
