// The classic dialect: small programs in the style of the old books and what they must print
// by its rules (numbers, zones, TAB and SPC, DATA, ON, DEF FN, the functions, keywords that
// touch each other, INPUT's "? "), and the lines that must be refused.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "basic/Interpreter.h"
#include "basic/Loader.h"
#include "basic/Numbers.h"
#include "runtime/Screen.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "tests/fakes/BasicRunTest.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/SpokenTexts.h"

namespace {

using Lines = std::vector<std::string>;

class ClassicTest : public BasicRunTest {
protected:
    void SetUp() override {
        BasicRunTest::SetUp();
        fresh();
    }
    void fresh() {
        host.screen.clear();
        for (int i = 0; i < kScreenLines; ++i) host.screen.appendLine("");
        RuntimeReset();
        screenCursor->SetLine(0);
        spoken.texts.clear();
    }
    void run(const std::string& utf8) { basic::Run(*basic::Load(basic::SourceToCp1250(utf8)), {0, 0}); }
    Lines screen() const {
        Lines out;
        for (int i = 0; i < host.screen.lineCount(); ++i) out.push_back(Cp1250ToUtf8(host.screen.trimmed(i)));
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    std::string outcome(const std::string& utf8) {
        try {
            run(utf8);
        } catch (const KvError& error) {
            return Cp1250ToUtf8(error.what());
        }
        return "(ran)";
    }
};

struct Case {
    const char* program;
    Lines screen;
};

TEST(ClassicNumbers, PrintedAsTheBookPrintsThem) {
    struct Number {
        double value;
        const char* text;  // STR$
    };
    const Number numbers[] = {
        {0, " 0"},
        {12, " 12"},
        {-3, "-3"},
        {1.0 / 3, " .3333333"},
        {-0.5, "-.5"},
        {2.0 / 3, " .6666667"},
        {9999999, " 9999999"},
        {1234567.8, " 1234568"},
        {10000000, " 1E+07"},
        {123456789, " 1.234568E+08"},
        {0.01, " .01"},
        {0.001, " 1E-03"},
        {-0.00012345, "-1.2345E-04"},
        {1e20, " 1E+20"},
        {1e-20, " 1E-20"},
        {3.14159265, " 3.141593"},
        {100.5, " 100.5"},
        {-0.0, " 0"},
    };
    for (const Number& n : numbers) {
        EXPECT_EQ(basic::NumberText(n.value), n.text) << n.value;
        EXPECT_EQ(basic::PrintedNumber(n.value), std::string(n.text) + " ") << n.value;
    }
    // The voice says the number the language's way.
    EXPECT_EQ(basic::SpokenNumber(" .5 ", ','), "0,5");
    EXPECT_EQ(basic::SpokenNumber("-.25 ", '.'), "-0.25");
    EXPECT_EQ(basic::SpokenNumber(" 12 ", ','), "12");
}

TEST_F(ClassicTest, ProgramsPrintByTheBooksRules) {
    const std::vector<Case> cases = {
        // Numbers: a blank or the minus before, a blank after; STR$ without the blank after.
        {"10 PRINT 1;2;-3\n20 Q = 100: PRINT \"YOU HAVE\";Q;\"DOLLARS\"", {" 1  2 -3", "YOU HAVE 100 DOLLARS"}},
        {"10 PRINT 1/3; 1E7; .001\n20 PRINT \"[\" + STR$(12) + \"][\" + STR$(-1.5) + \"]\"",
         {" .3333333  1E+07  1E-03", "[ 12][-1.5]"}},
        // What STR$ writes VAL reads back.
        {"10 PRINT VAL(STR$(2.5)) * 2; VAL(STR$(1/3)) * 3", {" 5  .9999999"}},
        // Items side by side without ";".
        {"10 X = 5: PRINT \"A\"X\"B\"", {"A 5 B"}},
        {"10 PRINT \"YOU HAVE\"100\"DOLLARS\"", {"YOU HAVE 100 DOLLARS"}},
        // Comma zones of 14 columns; past column 70 the next line.
        {"10 PRINT \"A\",\"B\",\"C\"\n20 PRINT 1,2", {"A             B             C", " 1             2"}},
        {"10 PRINT TAB(65);\"X\",\"Y\"\n20 PRINT TAB(71);\"X\",\"Y\"",
         {std::string(65, ' ') + "X    Y", std::string(71, ' ') + "X", "Y"}},
        // TAB goes to a column (from 0), never back; SPC writes blanks; both may end a PRINT
        // and leave the cursor there.
        {"10 PRINT TAB(5);\"X\";TAB(2);\"Y\";SPC(3);\"Z\"\n20 PRINT TAB(4)\n30 PRINT \"W\"", {"     XY   Z", "    W"}},
        // ? is PRINT; GO TO and GO SUB; a remark glued to REM.
        {"10 ? \"HI\": GO SUB 100: GO TO 30\n20 PRINT \"NEVER\"\n30 REMARKABLE END\n40 END\n100 ?\"SUB\": RETURN",
         {"HI", "SUB"}},
        // DATA: numbers, quoted and bare texts; READ in order; RESTORE and RESTORE line.
        {"10 READ A, B$, C$, D\n20 PRINT A; B$; \"|\"; C$; \"|\"; D\n30 RESTORE 60: READ E: PRINT E\n"
         "40 RESTORE: READ F: PRINT F\n50 DATA 1, \"X, Y\", HELLO WORLD\n60 DATA -2.5E1",
         {" 1 X, Y|HELLO WORLD|-25", "-25", " 1"}},
        // ON n GOTO/GOSUB: the n-th line; outside the list the next statement.
        {"10 FOR I = 0 TO 3: ON I GOSUB 100, 200: NEXT I\n20 ON 2 GOTO 30, 40\n30 END\n40 PRINT \"TWO\": END\n"
         "100 PRINT \"ONE\": RETURN\n200 PRINT \"SECOND\": RETURN",
         {"ONE", "SECOND", "TWO"}},
        // DEF FN: numbers and texts, several parameters that stand for the arguments only.
        {"10 DEF FNA(X) = X * X + 1\n20 DEF FNB$(A$, N) = LEFT$(A$, N) + \"!\"\n30 X = 7\n"
         "40 PRINT FNA(3); X; FNB$(\"HELLO\", 2); FNA(FNA(1))",
         {" 10  7 HE! 5"}},
        // The functions of the old books.
        {"10 PRINT SIN(0); COS(0); TAN(0); ATN(1) * 4; LOG(EXP(2)); EXP(0)", {" 0  1  0  3.141593  2  1"}},
        {"10 PRINT INT(LOG(1000) / LOG(10) + .5); SQR(2)", {" 3  1.414214"}},
        // Keywords that touch each other, as the old tokenizers read them ...
        {"10 FORI=1TO3:PRINTI;:NEXTI\n20 A=1:IFA<2THEN40\n30 PRINT\"NO\"\n40 C1=1:IF1ANDC1THENPRINT\"AND\"",
         {" 1  2  3 AND"}},
        // ... and names that merely hold a keyword keep working.
        {"10 SCORE = 3: TOTAL = 4: FORMAT = 5: DIFFER = 6\n20 PRINT SCORE + TOTAL; FORMAT; DIFFER", {" 7  5  6"}},
        // A jump to a missing line is only an error when it runs.
        {"10 IF 0 THEN 999\n20 PRINT \"OK\"", {"OK"}},
        // A line without a number goes on after the line before it.
        {"10 PRINT \"A\";\nPRINT \"B\"\n20 PRINT \"C\"", {"AB", "C"}},
        // Control characters are not written.
        {"10 PRINT \"A\" + CHR$(10) + CHR$(13) + \"B\"", {"AB"}},
    };
    for (const Case& c : cases) {
        fresh();
        run(c.program);
        EXPECT_EQ(screen(), c.screen) << c.program;
    }
}

// A loop in a subroutine that uses the variable of a loop still open outside it is a loop of
// its own: the subroutine's other loops go on, and the outer loop's NEXT finds its loop (the
// variable is the same, so it ends there).
TEST_F(ClassicTest, AForInASubroutineDoesNotEndTheCallersLoops) {
    run("10 FOR K = 1 TO 2: GOSUB 100: NEXT K: PRINT \"END\"; K: END\n"
        "100 FOR J = 1 TO 2: FOR K = 1 TO 2: PRINT J * 10 + K;: NEXT K: NEXT J: PRINT: RETURN");
    EXPECT_EQ(screen(), (Lines{" 11  12  21  22", "END 4"}));
}

TEST_F(ClassicTest, InputAsksWithAQuestionMarkAndAgainForANumber) {
    host.inputDialog.answers = {{"TOM, 12"}, {"X"}, {"3"}, {"4"}, {"ZZ"}, {"5, 6"}, {"Q"}};
    run("10 INPUT \"NAME, AGE\"; N$, A\n20 INPUT B\n30 INPUT C, D\n40 INPUT \"\", E$\n50 PRINT N$; A; B; C; D; E$");
    // "X" is no number: "Redo from start" and the question again; a missing item: "?? ".
    // With a comma after the prompt only the prompt is written.
    EXPECT_EQ(screen(), (Lines{"NAME, AGE? TOM, 12", "? X", "Redo from start", "? 3", "? 4", "?? ZZ", "Redo from start",
                               "? 5, 6", "TOM 12  3  5  6 Q"}));
    // The dialog closed without OK: the variable keeps its value, the line ends.
    fresh();
    host.inputDialog.answers = {{"9", 0}};
    run("10 A = 1: INPUT A: PRINT A");
    EXPECT_EQ(screen(), (Lines{"?", " 1"}));
}

TEST_F(ClassicTest, ABellSoundsAndDotsAreNotPauses) {
    host.waves.names.push_back("beep");
    run("10 PRINT \"A\" + CHR$(7) + \"B\"\n20 PRINT \"...AND AGAIN\"\n30 PRINT \";;GAME\"");
    EXPECT_EQ(screen(), (Lines{"AB", "...AND AGAIN", ";;GAME"}));
    EXPECT_EQ(host.waves.log, (Lines{"beep volume 0", "beep play wait"}));
    // Only a text that begins with ";" keeps the game's pauses of its leading marks.
    EXPECT_EQ(host.clock.sleeps, (std::vector<int>{300, 300}));
    EXPECT_EQ(spoken.texts, (Lines{"A", "B", "...AND AGAIN", "GAME"}));
}

TEST_F(ClassicTest, RunErrorsOfTheNewStatements) {
    struct Failure {
        const char* program;
        const char* message;
    };
    const Failure failures[] = {
        {"10 READ A\n20 DATA 1\n30 READ B", "Out of DATA in line 30"},
        {"10 READ A\n20 DATA ABC", "DATA item ABC is not a number in line 10"},
        {"10 PRINT FNX(1)", "Function FNX is not defined in line 10"},
        {"10 DEF FNA(X) = X\n20 PRINT FNA(1, 2)", "Invalid argument in line 20"},
        {"10 DEF FNA(X) = FNA(X)\n20 PRINT FNA(1)", "nested too deeply in line 20"},
        {"10 PRINT LOG(0)", "Invalid argument in line 10"},
        {"10 ON 1 GOSUB 500", "line 500 does not exist in line 10"},
        {"10 GO TO 20", "line 20 does not exist in line 10"},
    };
    for (const Failure& f : failures) EXPECT_EQ(outcome(f.program), f.message) << f.program;
}

// THEN or ELSE with nothing after them would run as if the line were not there.
TEST(ClassicLoad, AnEmptyThenOrElseIsRefusedNamingTheLine) {
    languageBase = 2000;
    struct Line {
        const char* text;
        const char* message;  // empty: it loads
    };
    const Line lines[] = {
        {"20 IF X = 1 THEN", "Syntax error in line 20: nothing after THEN"},
        {"20 IF X = 1 THEN   ", "Syntax error in line 20: nothing after THEN"},
        {"20 IF X = 1 THEN : PRINT 1", "Syntax error in line 20: nothing after THEN"},
        {"20 IF X THEN ELSE PRINT 1", "Syntax error in line 20: nothing after THEN"},
        {"20 IF X THEN PRINT 1 ELSE", "Syntax error in line 20: nothing after ELSE"},
        {"20 IF X THEN 30 ELSE", "Syntax error in line 20: nothing after ELSE"},
        {"20 IF X THEN IF Y THEN", "Syntax error in line 20: nothing after THEN"},
        {"20 IF X = 1 THEN 30", ""},
        {"20 IF X = 1 GOTO 30", ""},
        {"20 IF X THEN PRINT", ""},
        {"20 IF X THEN PRINT 1 ELSE 30", ""},
        {"20 IF X THEN PRINT 1 ELSE PRINT 2", ""},
        {"20 IF X THEN X = 1: PRINT X", ""},
    };
    for (const Line& l : lines) {
        std::string message;
        try {
            basic::Load(std::string("10 PRINT \"a\"\n") + l.text + "\n30 PRINT \"b\"");
        } catch (const basic::LoadError& error) {
            message = error.what();
            EXPECT_EQ(error.line(), 20) << l.text;
        }
        EXPECT_EQ(message, l.message) << l.text;
    }
    languageBase = 3000;
    try {
        basic::Load("20 IF X = 1 THEN");
        FAIL();
    } catch (const basic::LoadError& error) {
        EXPECT_EQ(Cp1250ToUtf8(error.what()), "Chyba zápisu v riadku 20: za THEN nič nie je");
    }
}

TEST_F(ClassicTest, ARefusedProgramPrintsNothing) {
    EXPECT_THROW(run("10 PRINT \"a\"\n20 IF X = 1 THEN\n30 PRINT \"b\""), basic::LoadError);
    EXPECT_EQ(screen(), Lines{});
    EXPECT_TRUE(spoken.texts.empty());
}

}  // namespace
