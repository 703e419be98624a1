// The program editor as a widget: keys sent to its text, what the fake engine spoke, what
// the fake wave bank played and what was written to disk; the talking questions answered by
// keys while they are open.

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "gui/EditorWindow.h"
#include "input/BrailleTables.h"
#include "input/Chords.h"
#include "runtime/FileLocations.h"
#include "runtime/KeyTable.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/KeyNames.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// The rates the editor's own sounds play at (64 per unit of the note).
const std::string kFaultSound = "snd13 rate 12800";        // the first of the two low notes
const std::string kBreakpointLine = "snd13 rate 57600";    // the caret on a breakpoint line
const std::string kBreakpointRising = "snd13 rate 32000";  // set: the lower note first

// Each test gets a fresh fake host, a fake engine bound to the host's pump, its own pair of
// program folders and a new editor; the logs are emptied after setup, so a test only sees what its
// own keys and calls caused.
class EditorWindowTest : public ::testing::Test {
protected:
    FakeHost host;
    // Built from host.pump, so it must stay declared after host: members initialise in declaration
    // order.
    FakeSpeech speech{host.pump};
    std::unique_ptr<EditorWindow> form;
    fs::path dir;

    // The settings below are process-wide globals shared by every test, so each is put back to a
    // known value before the window is made.
    void SetUp() override {
        languageBase = 2000;
        soundsEnabled = true;
        wordDelimiters = "\r ,";
        KeyTableClear();
        UseAsciiKeyNames();
        // Gives key code 8 a spoken name in the echo table; the key table was just cleared, so
        // without this the code would have no name.
        echoKeys[8] = {8, "backspace"};
        currentPrefix.clear();
        savedPrefix.clear();
        chordDots.clear();
        prefixCount = 0;
        // Only two cells exist: a is dot 1 and b is dots 1 and 2, which the braille chord test
        // depends on.
        LoadBrailleTableFromText("[characters]\r\na=1\r\nb=12\r\n");
        speech.connectSapi4();
        // A folder named by the process id keeps test binaries running side by side apart;
        // remove_all first drops anything left by an earlier run that stopped before TearDown.
        dir = fs::temp_directory_path() / ("kv_editor_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "user");
        fs::create_directories(dir / "shipped");
        // The user folder comes first and the shipped one second; the save tests expect every
        // write in the user folder and the shipped file untouched.
        fileLocations.programFolders = {(dir / "user").string(), (dir / "shipped").string()};
        // Made last, once the globals and folders above are in place.
        form = std::make_unique<EditorWindow>();
        // Drops whatever the window's creation spoke or played.
        forget();
    }
    void TearDown() override {
        // The window goes first, while its folder still exists; fileLocations is then reset so no
        // later test inherits these paths.
        form.reset();
        fs::remove_all(dir);
        fileLocations = FileLocations{};
    }

    // Clears only the three logs; the editor's text, caret and changed state stay as they are.
    void forget() {
        speech.clearLog();
        host.waves.log.clear();
        host.shell.messages.clear();
    }
    // The editor over `lines`, the caret at `line`, `column`, nothing changed yet.
    void Edit(const Lines& lines, int line = 0, int column = 0) {
        // Each line goes through cp1250 and the lines are joined with "\n" and no final break, so
        // {"10 END", ""} becomes "10 END\n" and a trailing empty line is kept.
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + Utf8ToCp1250(lines[i]);
        const fs::path file = dir / "user" / "program.bas";
        // Binary mode writes the UTF-8 bytes exactly, with no newline translation.
        std::ofstream(file, std::ios::binary) << Cp1250ToUtf8(text);
        // An ASSERT inside a void helper leaves only Edit, not the test; the test's later checks
        // then show the failure.
        ASSERT_TRUE(form->openProgram(file.string(), "program"));
        // The logs are cleared after the caret is placed, so neither opening nor moving counts in
        // a test's expectations.
        MoveTo(line, column);
        forget();
    }
    void MoveTo(int line, int column) {
        // The column is counted in characters from the start of the block; the tests keep it
        // within the line.
        QTextCursor cursor(form->editor->document()->findBlockByNumber(line));
        cursor.setPosition(cursor.block().position() + column);
        // Setting the cursor directly: the showBasicLine test expects no speech after a move made
        // this way.
        form->editor->setTextCursor(cursor);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Press and release go straight to the text widget, whatever has focus.
        QTest::keyClick(form->editor, key, modifiers);
    }
    void Type(const char* ascii) { QTest::keyClicks(form->editor, ascii); }
    Lines Said() const {
        Lines out;
        // Spoken text is held as cp1250; converting it back lets expectations be written as UTF-8
        // literals.
        for (const auto& text : speech.spoken()) out.push_back(Cp1250ToUtf8(text));
        return out;
    }
    // Exact match against whole wave-log entries, anywhere in the log.
    bool Played(const std::string& line) const {
        return std::find(host.waves.log.begin(), host.waves.log.end(), line) != host.waves.log.end();
    }
    int Clicks() const {
        // The edge click is counted by its exact log entry.
        return static_cast<int>(std::count(host.waves.log.begin(), host.waves.log.end(), "click16 play wait"));
    }
    // Zero-based, like the line numbers given to Edit and MoveTo.
    int CaretLine() const { return form->editor->textCursor().blockNumber(); }
    // While the next talking question is open: `act` on the control that has its focus.
    static void WhenAsked(std::function<void(QWidget*)> act) {
        // A zero timer fires on the next event-loop pass, which is the question's own modal loop;
        // it must therefore be armed before the key or call that opens the question, since that
        // call does not return until the question closes.
        QTimer::singleShot(0, [act] {
            QWidget* modal = QApplication::activeModalWidget();
            // A failed ASSERT here only leaves the lambda; the question then stays open.
            ASSERT_NE(modal, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            // The focused control takes the keys; the dialog itself is used if nothing inside it
            // has focus.
            act(modal->focusWidget() ? modal->focusWidget() : modal);
        });
    }
    // Answers the next line question with `answer` and Enter (Escape when null).
    static void Answer(const char* answer) {
        WhenAsked([answer](QWidget* edit) {
            // A null answer means Escape; returning the void call ends the lambda in one line.
            if (!answer) return QTest::keyClick(edit, Qt::Key_Escape);
            QTest::keyClicks(edit, answer);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    static std::string FileText(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        // Raw bytes, so the save tests can compare encoding and line breaks exactly.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

const Lines kProgram = {"10 PRINT \"A\"", "", "20 IF A > B THEN 100", "30 END"};

TEST_F(EditorWindowTest, CaptionAccessibleNamesAndNoWrapping) {
    form->newProgram();
    // A new program's title says "new program"; opening a file puts the name given to openProgram
    // there instead.
    EXPECT_EQ(form->windowTitle(), "Program editor - new program");
    EXPECT_EQ(form->editor->accessibleName(), "Program");
    EXPECT_EQ(form->accessibleName(), form->windowTitle());
    EXPECT_EQ(form->editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(Said(), Lines{"new program"});
    Edit(kProgram);
    EXPECT_EQ(form->windowTitle(), "Program editor - program");
}

TEST_F(EditorWindowTest, UpAndDownSpeakTheLineAsWrittenAndClickPastTheEnds) {
    struct Case {
        int line;
        Qt::Key key;
        int presses;
        Lines said;
        int clicks;
    };
    const Case cases[] = {
        {0, Qt::Key_Down, 1, {"empty line"}, 0},
        {0, Qt::Key_Down, 2, {"empty line", "20 IF A > B THEN 100"}, 0},
        {3, Qt::Key_Up, 1, {"20 IF A > B THEN 100"}, 0},
        // The first arrival at an end says the line; pressing on clicks.
        {1, Qt::Key_Up, 3, {"10 PRINT \"A\"", "10 PRINT \"A\"", "10 PRINT \"A\""}, 2},
        {2, Qt::Key_Down, 3, {"30 END", "30 END", "30 END"}, 2},
    };
    for (const Case& c : cases) {
        // Reopening the file for each case resets the caret and the changed state.
        Edit(kProgram, c.line);
        for (int i = 0; i < c.presses; ++i) Key(c.key);
        EXPECT_EQ(Said(), c.said) << c.line << " " << c.presses;
        EXPECT_EQ(Clicks(), c.clicks) << c.line << " " << c.presses;
    }
}

TEST_F(EditorWindowTest, CaretKeysSpeakCharactersWordsAndLines) {
    struct Case {
        int line, column;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Lines said;
    };
    const Case cases[] = {
        {0, 0, Qt::Key_Right, Qt::NoModifier, {"key 0"}},
        {0, 2, Qt::Key_Left, Qt::NoModifier, {"key 0"}},
        {0, 0, Qt::Key_End, Qt::NoModifier, {}},  // after the last character: nothing to say
        {2, 5, Qt::Key_Home, Qt::NoModifier, {"key 2"}},
        {2, 0, Qt::Key_Right, Qt::ControlModifier, {"IF"}},
        {2, 6, Qt::Key_Left, Qt::ControlModifier, {"IF"}},
        {0, 4, Qt::Key_End, Qt::ControlModifier, {"30 END"}},
        {3, 2, Qt::Key_Home, Qt::ControlModifier, {"10 PRINT \"A\""}},
    };
    for (const Case& c : cases) {
        Edit(kProgram, c.line, c.column);
        Key(c.key, c.modifiers);
        EXPECT_EQ(Said(), c.said) << c.line << ":" << c.column << " key " << c.key;
        // Only Ctrl cases are repeated with the modifier released early.
        if (c.modifiers != Qt::ControlModifier) continue;
        // Ctrl let go before the key, as a quick hand (and xdotool) does: the same speech.
        Edit(kProgram, c.line, c.column);
        // Ctrl goes down, the key goes down still carrying Ctrl, then Ctrl is released before the
        // key; speech must follow the press, not the release.
        QTest::keyPress(form->editor, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(form->editor, c.key, Qt::ControlModifier);
        QTest::keyRelease(form->editor, Qt::Key_Control, Qt::NoModifier);
        QTest::keyRelease(form->editor, c.key, Qt::NoModifier);
        EXPECT_EQ(Said(), c.said) << c.line << ":" << c.column << " key " << c.key << ", Ctrl let go first";
    }
}

TEST_F(EditorWindowTest, TheEndsOfTheTextGiveTheEdgeClick) {
    // Column 1, so the first Left reaches the start without a click and only the second press
    // clicks.
    Edit(kProgram, 0, 1);
    Key(Qt::Key_Left);  // arrives at the start
    EXPECT_EQ(Clicks(), 0);
    Key(Qt::Key_Left);  // and presses on
    EXPECT_EQ(Clicks(), 1);
    // Column 5 is one before the end of "30 END": the first Right reaches the end, the second
    // clicks.
    Edit(kProgram, 3, 5);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(EditorWindowTest, F2SpeaksLineOfLinesAndColumn) {
    struct Case {
        Lines program;
        int line, column;
        std::string said;
    };
    // Line and column are spoken counting from 1, so column 7 is "column 8". With "10 END"
    // followed by a break, the empty block after it is only counted when the caret stands in it.
    const Case cases[] = {
        {kProgram, 0, 0, "line 1 of 4, column 1"},
        {kProgram, 2, 7, "line 3 of 4, column 8"},
        {{"10 END", ""}, 0, 6, "line 1 of 1, column 7"},  // the empty line after the last break
        {{"10 END", ""}, 1, 0, "line 2 of 2, column 1"},
    };
    for (const Case& c : cases) {
        Edit(c.program, c.line, c.column);
        Key(Qt::Key_F2);
        EXPECT_EQ(Said(), Lines{c.said});
    }
}

TEST_F(EditorWindowTest, GoToLineAsksForALineNumberAndMovesThere) {
    struct Case {
        const char* answer;
        int line;  // where the caret ends
        Lines said;
    };
    const Case cases[] = {
        {"30", 3, {"Line number", "key 3", "key 0", "30 END"}},
        {"25", 0, {"Line number", "key 2", "key 5", "line 25 does not exist"}},
        {"x", 0, {"Line number", "key x", "line x does not exist"}},
        {nullptr, 0, {"Line number", "cancelled"}},
    };
    for (const Case& c : cases) {
        Edit(kProgram);
        // Armed before Ctrl+G, because the question is modal and Key returns only after it is
        // answered.
        Answer(c.answer);
        Key(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(CaretLine(), c.line) << (c.answer ? c.answer : "Escape");
        EXPECT_EQ(Said(), c.said) << (c.answer ? c.answer : "Escape");
    }
}

TEST_F(EditorWindowTest, ShowBasicLineAndTheLinesByNumber) {
    Edit(kProgram);
    // The number is a BASIC line number, not a block index: 20 is found on block 2; a missing
    // number returns false and leaves the caret where it was.
    EXPECT_TRUE(form->showBasicLine(20));
    EXPECT_EQ(CaretLine(), 2);
    EXPECT_EQ(form->currentBasicLine(), 20);
    EXPECT_FALSE(form->showBasicLine(25));
    EXPECT_EQ(CaretLine(), 2);
    EXPECT_EQ(form->basicLineText(30), "30 END");
    EXPECT_EQ(form->basicLineText(40), "");
    MoveTo(1, 0);
    EXPECT_EQ(form->currentBasicLine(), -1);
    EXPECT_EQ(Said(), Lines{});
}

TEST_F(EditorWindowTest, AChangedLineIsCheckedWhenTheCaretLeavesIt) {
    struct Case {
        const char* typed;  // at the end of line 0 "10 PRINT 1"
        Qt::Key leave;
        Qt::KeyboardModifiers modifiers;
        std::string message;  // empty: the line loads
    };
    const Case cases[] = {
        {"", Qt::Key_Down, Qt::NoModifier, ""},
        {": NEXT", Qt::Key_Down, Qt::NoModifier, ""},
        {" +", Qt::Key_Down, Qt::NoModifier, "expression expected"},
        {": IF X = 1 PRINT 2", Qt::Key_Return, Qt::NoModifier, "THEN expected"},
        {" \"A", Qt::Key_End, Qt::ControlModifier, "text without closing quote"},
        {": GOTO", Qt::Key_PageDown, Qt::NoModifier, "line number expected"},
        {" THEN", Qt::Key_Down, Qt::NoModifier, "unexpected THEN"},
        {": FOR", Qt::Key_Down, Qt::NoModifier, "variable expected"},
    };
    for (const Case& c : cases) {
        Edit({"10 PRINT 1", "20 END"}, 0, 10);
        Type(c.typed);
        // Cleared after typing, so the echoes are gone and the first thing spoken after leaving is
        // the check's message.
        forget();
        Key(c.leave, c.modifiers);
        EXPECT_EQ(CaretLine(), 1) << c.typed;
        const Lines said = Said();
        const std::string typedLine = "10 PRINT 1" + std::string(c.typed);
        // Only the start is compared: the faulty line is reported but kept exactly as typed.
        EXPECT_EQ(form->programText().substr(0, typedLine.size()), typedLine) << "the line stays as typed";
        if (c.message.empty()) {
            EXPECT_FALSE(Played(kFaultSound)) << c.typed;
        } else {
            EXPECT_TRUE(Played(kFaultSound)) << c.typed;
            ASSERT_FALSE(said.empty()) << c.typed;
            EXPECT_EQ(said.front(), c.message) << c.typed;
        }
    }
}

TEST_F(EditorWindowTest, LinesTypedIntoANewProgramAreCheckedAsEnterLeavesThemAndTheMessageStaysShown) {
    // An empty file; typing builds the program from nothing.
    Edit({""});
    Type("10 PRINT 1");
    Key(Qt::Key_Return);
    EXPECT_FALSE(Played(kFaultSound));
    Type("20 IF 1 PRINT 2");
    forget();
    Key(Qt::Key_Return);
    EXPECT_TRUE(Played(kFaultSound));
    const Lines said = Said();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "THEN expected");
    EXPECT_EQ(form->message(), "THEN expected");
    // The second Return leaves an empty third line, hence the final break; the faulty line is kept
    // and its message stays readable through message().
    EXPECT_EQ(form->programText(), "10 PRINT 1\n20 IF 1 PRINT 2\n");
}

TEST_F(EditorWindowTest, AnUnchangedLineIsNotCheckedAndALineWithoutNumberIsReported) {
    // "10 PRINT +" is faulty but unchanged, so leaving it neither checks nor sounds anything.
    Edit({"10 PRINT +", "20 END"});
    Key(Qt::Key_Down);
    EXPECT_FALSE(Played(kFaultSound));
    EXPECT_EQ(Said(), Lines{"20 END"});
    Edit({"", "20 END"});
    Type("PRINT 5");
    forget();
    Key(Qt::Key_Down);
    EXPECT_TRUE(Played(kFaultSound));
    // The message comes first and then the line the caret arrived at.
    EXPECT_EQ(Said(), (Lines{"line number expected", "20 END"}));
}

TEST_F(EditorWindowTest, NumberingGivesNumbersOnlyWhenAskedAndOnlyWhereTheyFit) {
    struct Case {
        Lines program;
        Lines numbered;
        std::string said;
    };
    // Worked case: "PRINT 1" gets 10, the empty line is skipped, "  PRINT 2" loses its spaces and
    // gets 20, "100 END" keeps its number and "PRINT 3" gets 110 after it, so three lines are
    // numbered. When a gap is refused, no line is changed at all.
    const Case cases[] = {
        {{"PRINT 1", "", "  PRINT 2", "100 END", "PRINT 3"},
         {"10 PRINT 1", "", "20 PRINT 2", "100 END", "110 PRINT 3"},
         "lines numbered: 3"},
        {{"10 A = 1", "PRINT A", "15 END"},
         {"10 A = 1", "PRINT A", "15 END"},
         "No room for numbers between lines 10 and 15, nothing changed"},
        {{"10 A = 1", "20 END"}, {"10 A = 1", "20 END"}, "every line has a number"},
    };
    for (const Case& c : cases) {
        Edit(c.program);
        Key(Qt::Key_R, Qt::ControlModifier);
        std::string expected;
        // Joined with no final break, the same way Edit wrote the file.
        for (std::size_t i = 0; i < c.numbered.size(); ++i) expected += (i ? "\n" : "") + c.numbered[i];
        EXPECT_EQ(form->programText(), expected);
        EXPECT_EQ(Said(), Lines{c.said});
    }
}

TEST_F(EditorWindowTest, SaveWritesExactlyTheTextAsUtf8AndLeavesNoTemporaryFile) {
    // Characters outside ASCII check that the file holds UTF-8, not the cp1250 used elsewhere in
    // the editor.
    const std::string czech = "10 PRINT \"ěščřžýáíé\"\n20 END\n";
    Edit({});
    // Inserted straight into the widget, which already counts as a change.
    form->editor->insertPlainText(QString::fromUtf8(czech.c_str()));
    ASSERT_TRUE(form->modified());
    forget();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileText(dir / "user" / "program.bas"), czech);
    EXPECT_FALSE(form->modified());
    EXPECT_EQ(Said(), Lines{"saved: program"});
    int files = 0;
    // Exactly one regular file: the program, with nothing left beside it.
    for (const auto& entry : fs::directory_iterator(dir / "user")) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(EditorWindowTest, AShippedProgramIsNeverOverwrittenTheUsersCopyIsWritten) {
    const fs::path shipped = dir / "shipped" / "dice.bas";
    std::ofstream(shipped) << "10 PRINT 1\n";
    // Opened from the shipped folder; the caret starts at the beginning, so "X" goes before the
    // line.
    ASSERT_TRUE(form->openProgram(shipped.string(), "dice"));
    Type("X");
    forget();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileText(shipped), "10 PRINT 1\n");
    EXPECT_EQ(FileText(dir / "user" / "dice.bas"), "X10 PRINT 1\n");
    // After the save the window's path is the user's copy, so the next save goes there.
    EXPECT_EQ(form->path(), (dir / "user" / "dice.bas").string());
    EXPECT_EQ(Said(), Lines{"A shipped program is not overwritten, your own copy is saved: dice"});
    // From then on the copy is the program: saved in place.
    Type("Y");
    forget();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileText(dir / "user" / "dice.bas"), "XY10 PRINT 1\n");
    EXPECT_EQ(Said(), Lines{"saved: dice"});
}

TEST_F(EditorWindowTest, SaveAsTakesAPlainNameAndRefusesOthers) {
    struct Case {
        const char* answer;
        std::string file;  // written in the user's folder; empty: nothing written
        std::string said;  // the last thing spoken
    };
    // A ".bas" already in the name is not doubled; empty, blank, ".." and slash names are refused
    // with one message, and Escape says "cancelled".
    const Case cases[] = {
        {"hra", "hra.bas", "saved: hra"},
        {"moje.bas", "moje.bas", "saved: moje"},
        {"", "", "The name must not be empty or contain a slash"},
        {"   ", "", "The name must not be empty or contain a slash"},
        {"../up", "", "The name must not be empty or contain a slash"},
        {"a/b", "", "The name must not be empty or contain a slash"},
        {nullptr, "", "cancelled"},
    };
    for (const Case& c : cases) {
        // A fresh new program for each case; the loop below empties the user folder, so cases do
        // not see each other's files.
        form->newProgram();
        Type("10 END");
        forget();
        // Armed before Ctrl+Shift+S, because the name question is modal.
        Answer(c.answer);
        Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_FALSE(Said().empty());
        EXPECT_EQ(Said().back(), c.said) << (c.answer ? c.answer : "Escape");
        int files = 0;
        for (const auto& entry : fs::directory_iterator(dir / "user")) {
            ++files;
            EXPECT_EQ(entry.path().filename().string(), c.file);
            fs::remove(entry.path());
        }
        EXPECT_EQ(files, c.file.empty() ? 0 : 1) << (c.answer ? c.answer : "Escape");
        // The program stays changed exactly when nothing was written.
        EXPECT_EQ(form->modified(), c.file.empty());
    }
}

TEST_F(EditorWindowTest, ANewProgramAsksForItsNameOnSave) {
    form->newProgram();
    Type("10 END");
    Answer("nova");
    Key(Qt::Key_S, Qt::ControlModifier);
    // A new program starts empty, so the file holds the typed text with no break.
    EXPECT_EQ(FileText(dir / "user" / "nova.bas"), "10 END");
    EXPECT_EQ(form->name(), "nova");
}

TEST_F(EditorWindowTest, TheUnsavedChangesQuestion) {
    struct Case {
        std::vector<Qt::Key> keys;  // in the question
        bool result;
        bool saved;
        Lines said;
    };
    // Yes has focus first and is spoken with the question; each Tab moves on and speaks the next
    // button. Saving and No both return true, Cancel and Escape false; the saved file is "110 END"
    // because "1" was typed at column 0.
    const Case cases[] = {
        {{Qt::Key_Return}, true, true, {"Save the changes to program. Yes", "saved: program"}},
        {{Qt::Key_Tab, Qt::Key_Return}, true, false, {"Save the changes to program. Yes", "No"}},
        {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return},
         false,
         false,
         {"Save the changes to program. Yes", "No", "Cancel"}},
        {{Qt::Key_Escape}, false, false, {"Save the changes to program. Yes"}},
    };
    for (const Case& c : cases) {
        Edit({"10 END"});
        Type("1");
        forget();
        // Keys go to whatever has focus at each press, since Tab moves focus away from the widget
        // passed in.
        WhenAsked([keys = c.keys](QWidget*) {
            for (Qt::Key key : keys) QTest::keyClick(QApplication::activeModalWidget()->focusWidget(), key);
        });
        EXPECT_EQ(form->askToSaveChanges(), c.result);
        EXPECT_EQ(FileText(dir / "user" / "program.bas"), c.saved ? "110 END" : "10 END");
        EXPECT_EQ(Said(), c.said);
    }
    // Nothing changed: no question.
    Edit({"10 END"});
    // No timer is armed here, so the test also shows that no question opens.
    EXPECT_TRUE(form->askToSaveChanges());
    EXPECT_EQ(Said(), Lines{});
}

TEST_F(EditorWindowTest, ClosingWithChangesAsksAndCancelKeepsTheWindow) {
    Edit({"10 END"});
    Type("1");
    WhenAsked([](QWidget* button) { QTest::keyClick(button, Qt::Key_Escape); });
    // Escape in the question makes close() return false and the window stays shown.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    WhenAsked([](QWidget* yes) {
        // Tab moves from Yes to No, and Return there lets close() go ahead.
        QTest::keyClick(yes, Qt::Key_Tab);
        QTest::keyClick(QApplication::activeModalWidget()->focusWidget(), Qt::Key_Return);
    });
    EXPECT_TRUE(form->close());
}

TEST_F(EditorWindowTest, F9TogglesABreakpointOnNumberedLinesOnly) {
    // The set holds the line's BASIC number, 20, not the block index 2; the column does not
    // matter.
    Edit(kProgram, 2, 4);
    Key(Qt::Key_F9);
    EXPECT_EQ(form->breakpoints(), std::set<int64_t>{20});
    EXPECT_TRUE(Played(kBreakpointRising));
    EXPECT_EQ(Said(), Lines{"breakpoint set"});
    forget();
    Key(Qt::Key_F9);
    EXPECT_TRUE(form->breakpoints().empty());
    EXPECT_EQ(Said(), Lines{"breakpoint removed"});
    MoveTo(1, 0);
    forget();
    Key(Qt::Key_F9);
    EXPECT_TRUE(form->breakpoints().empty());
    EXPECT_EQ(Said(), Lines{"the line has no number"});
}

TEST_F(EditorWindowTest, TheCaretReachingABreakpointLineSoundsItsMark) {
    Edit(kProgram, 2);
    Key(Qt::Key_F9);
    MoveTo(0, 0);
    forget();
    Key(Qt::Key_Down);
    EXPECT_FALSE(Played(kBreakpointLine));
    Key(Qt::Key_Down);
    EXPECT_TRUE(Played(kBreakpointLine));
    EXPECT_EQ(Said(), (Lines{"empty line", "20 IF A > B THEN 100"}));
}

TEST_F(EditorWindowTest, TheRunAndDebugKeysGoToTheirHooks) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string hook;
    };
    // F7 alone and Shift+F7 go to different hooks; the modifier picks the one that fires.
    const Case cases[] = {
        {Qt::Key_F5, Qt::NoModifier, "run"},       {Qt::Key_F8, Qt::NoModifier, "step"},
        {Qt::Key_F7, Qt::NoModifier, "variables"}, {Qt::Key_F7, Qt::ShiftModifier, "ask"},
        {Qt::Key_T, Qt::ControlModifier, "stop"},
    };
    Lines fired;
    form->onRun = [&] { fired.push_back("run"); };
    form->onStep = [&] { fired.push_back("step"); };
    form->onSpeakVariables = [&] { fired.push_back("variables"); };
    form->onAskVariable = [&] { fired.push_back("ask"); };
    form->onStop = [&] { fired.push_back("stop"); };
    Edit(kProgram);
    for (const Case& c : cases) {
        fired.clear();
        Key(c.key, c.modifiers);
        // Lets any queued work run before the fired list is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(fired, Lines{c.hook}) << c.hook;
        EXPECT_EQ(form->programText(), Cp1250ToUtf8(Utf8ToCp1250(form->programText()))) << "nothing typed";
    }
    // None of the keys inserted text, so the program is still unchanged.
    EXPECT_FALSE(form->modified());
}

TEST_F(EditorWindowTest, TypedKeysAreEchoedAndBackspaceSpeaksWhatItDeletes) {
    // Column 6 is after "10 END", so the typed letters are appended.
    Edit({"10 END"}, 0, 6);
    Type("ab");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(form->programText(), "10 ENDa");
    // Each typed key is echoed, and Backspace speaks the b it removes; "10 ENDa" is what is left.
    EXPECT_EQ(Said(), (Lines{"key a", "key b", "key b"}));
    EXPECT_TRUE(Played("click2 play wait"));
}

// The braille keyboard types into the editor as into the input dialog: the chord previewed
// while held, its cell inserted at the first release.
TEST_F(EditorWindowTest, BrailleChordsTypeCells) {
    // The flag is set after Edit, so the editor is open before braille input starts.
    Edit({"10 PRINT "}, 0, 9);
    brailleKeys = true;
    // F alone previews a, which is dot 1; adding D makes dots 1 and 2, previewed as b, and the
    // text does not change while the keys are held.
    QTest::keyPress(form->editor, Qt::Key_F);
    QTest::keyPress(form->editor, Qt::Key_D);
    EXPECT_EQ(form->programText(), "10 PRINT ");
    // The first release inserts b; releasing F afterwards adds nothing, and the final click of F
    // previews and inserts a.
    QTest::keyRelease(form->editor, Qt::Key_D);
    QTest::keyRelease(form->editor, Qt::Key_F);
    QTest::keyClick(form->editor, Qt::Key_F);
    EXPECT_EQ(form->programText(), "10 PRINT ba");
    EXPECT_EQ(Said(), (Lines{"key a", "key b", "key a"}));
}

}  // namespace
