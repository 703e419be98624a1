// Runs from the editor and the talking debugger, through the editor's own keys: F5 runs the
// text as it stands, a fault brings the editor to its line, F8 steps statement by statement,
// F9's breakpoints stop a run, F7 and Shift+F7 speak variables, Ctrl+T ends a paused run, and
// Escape in the main window goes back to the editor.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "basic/Interpreter.h"
#include "gui/EditorRunner.h"
#include "gui/EditorWindow.h"
#include "gui/MainWindow.h"
#include "gui/VoiceSettingsWindow.h"
#include "gui/Windows.h"
#include "platform/QtPump.h"
#include "runtime/FileLocations.h"
#include "runtime/Host.h"
#include "runtime/Input.h"
#include "runtime/KeyTable.h"
#include "runtime/Screen.h"
#include "runtime/Settings.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class EditorRunnerTest : public ::testing::Test {
protected:
    // The folder name carries the process id and the test name, so runs side by side do not share
    // files. It is removed first in case an earlier run left it.
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = fs::temp_directory_path() / ("kv_editor_runs_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir / "user");
        previous = fs::current_path();
        fs::current_path(dir);
        // The data files are copied into the working folder for the program to find there.
        for (const char* data : {"sounds.dat", "czech.ebt", "czech.eky", "english.eky", "slovak.eky"})
            fs::copy_file(fs::path(KV_SOURCE_DIR) / "data" / data, dir / data);
        std::ofstream(dir / "interpret.ini", std::ios::binary) << "[environment]\r\nlanguage=2000\r\n";
        // Settings are read from this file, which holds only the language entry.
        settingsFileName = (dir / "interpret.ini").string();
        // Key state from an earlier test is cleared so stray keys do not reach this run.
        KeyTableClear();
        echoKeysName.clear();
        pendingKey.clear();
        // The runtime's waits go through the Qt event loop, so windows and timers stay live during
        // a run.
        runtimeHost.pump = &qtPump;
        speech->voices() = {"Jakub"};
        speech->speakInRealTime(5);  // what is said ends on the real event loop
        // The windows are created only after the speech fake is configured above.
        window = std::make_unique<MainWindow>();
        voiceWindow = std::make_unique<VoiceSettingsWindow>();
        fileLocations.programFolders = {(dir / "user").string()};
        // The main window owns the editor, so only a raw pointer is kept here.
        editor = new EditorWindow(window.get());
        window->attachEditor(*editor);
        windows.main = window.get();
        windows.editor = editor;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // The shared window pointers are reset before the windows are destroyed, so nothing refers
        // to a deleted window.
        windows = Windows{};
        voiceWindow.reset();
        window.reset();
        fileLocations = FileLocations{};
        // The working folder is left before it is removed.
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // The editor open on `text`, as a program of the user's own.
    void edit(const std::string& text) {
        // The text is written to the file, so the file's content can later be compared with the
        // editor's.
        std::ofstream(dir / "user/prog.bas", std::ios::binary) << text;
        window->Newsubmenu->trigger();  // as a pupil comes to the editor: the voice ready
        ASSERT_TRUE(editor->openProgram((dir / "user/prog.bas").string(), "prog"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to the editor's text widget, where its shortcuts are handled.
        QTest::keyClick(editor->editor, static_cast<Qt::Key>(qtKey), modifiers);
    }
    // Presses `qtKey` in the editor, then lets the run go on, with `atEachPause` called at
    // every pause, until `ended` tells the run is over (at most ten seconds).
    void runWith(int qtKey, const std::function<void()>& atEachPause, const std::function<bool()>& ended) {
        // The watchdog's lambda captures locals by reference. Tying it to this object disconnects
        // it when runWith returns, so it cannot fire on freed variables.
        QObject thisRun;  // its timers go with it
        QTimer poll;
        // Each pause says its statement once ("line 40: ..."), so the pauses can be counted.
        std::size_t pausesHandled = 0;
        // A pause is handled only once its "line ..." announcement has been spoken, and then only
        // once. Example: with two such texts spoken and pausesHandled at 1, the callback runs once
        // and pausesHandled becomes 2.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!window->editorRunner()->isPaused() || spokenStarting("line ").size() <= pausesHandled) return;
            ++pausesHandled;
            atEachPause();
        });
        poll.start(5);
        bool watchdog = false;
        // After ten seconds the paused run is released and asked to stop, so a stuck run fails the
        // test instead of hanging it.
        QTimer::singleShot(10000, &thisRun, [&] {
            watchdog = true;
            window->editorRunner()->endPause();
            basic::RequestStop();
        });
        // Clearing the log makes the counting of "line " texts start with this run.
        speech->clearLog();
        key(qtKey);
        (void)QTest::qWaitFor([&] { return (!basic::Running() && ended()) || watchdog; }, 10000);
        EXPECT_FALSE(watchdog) << "the run never ended";
        // The Start menu must be enabled again once a run ends.
        EXPECT_TRUE(window->Startsubmenu->isEnabled());
    }
    // Only an exact match of a whole spoken text counts.
    bool spoke(const std::string& text) const {
        const auto spoken = speech->spoken();
        return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
    }
    // What was spoken that starts with `prefix`, in order.
    std::vector<std::string> spokenStarting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& text : speech->spoken())
            if (text.rfind(prefix, 0) == 0) found.push_back(text);
        return found;
    }
    bool printed(const std::string& line) const {
        const ScreenMemo& screen = window->screenMemo();
        // Each screen line is checked after trimming its trailing blanks. An all-blank line yields
        // npos, and npos + 1 wraps to 0, so it becomes "".
        for (int i = 0; i < screen.lineCount(); ++i) {
            std::string shown = screen.line(i);
            shown.erase(shown.find_last_not_of(' ') + 1);
            if (shown == line) return true;
        }
        return false;
    }

    fs::path dir, previous;
    FakeHost host;
    QtPump qtPump;
    // Members are initialized in declaration order, so host comes before this use of host.pump.
    std::unique_ptr<FakeSpeech> speech = std::make_unique<FakeSpeech>(host.pump);
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<VoiceSettingsWindow> voiceWindow;
    EditorWindow* editor = nullptr;  // the main window's child
};

TEST_F(EditorRunnerTest, F5RunsTheTextAsItStandsAndEscapeGoesBackToTheEditor) {
    edit("10 PRINT \"saved\"\n");
    // The editor now differs from the saved file, so the output shows which one was run.
    editor->editor->setPlainText("10 PRINT \"edited\"");
    runWith(
        Qt::Key_F5, [] {}, [&] { return printed("ready"); });
    EXPECT_TRUE(printed("edited"));
    EXPECT_TRUE(printed("ready"));
    EXPECT_EQ(readFile(dir / "user/prog.bas"), "10 PRINT \"saved\"\n");  // the file is untouched
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Escape is sent to the main window's output widget.
    QTest::keyClick(window->printmemo, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
}

TEST_F(EditorRunnerTest, StartAsksToSaveTheEditorsChangesToTheProgramItRuns) {
    struct Case {
        // The key sent to the save question.
        Qt::Key answer;  // in the question: Enter is Yes, Escape cancels
        bool runs;
        // The file's expected content after Start.
        const char* file;
    };
    const Case cases[] = {
        {Qt::Key_Return, true, "10 PRINT \"saved\": PRINT \"more\"\n"},
        {Qt::Key_Escape, false, "10 PRINT \"saved\"\n"},
    };
    for (const Case& c : cases) {
        edit("10 PRINT \"saved\"\n");
        // The main window loads the same program the editor holds, which is why Start asks about
        // the editor's changes.
        ASSERT_TRUE(window->LoadProgram((dir / "user/prog.bas").string(), "prog"));
        key(Qt::Key_End);
        QTest::keyClicks(editor->editor, ": PRINT \"more\"");
        ASSERT_TRUE(editor->modified());
        window->screenMemo().clear();
        // Start blocks inside the question's own event loop, so a timer answers it from within
        // that loop.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* question = QApplication::activeModalWidget();
            if (!question) return;
            answer.stop();
            QTest::keyClick(question->focusWidget(), c.answer);
        });
        answer.start(10);
        speech->clearLog();
        window->Startsubmenu->trigger();
        // The question is spoken whatever the answer is.
        EXPECT_TRUE(spoke("Save the changes to prog. Yes"));
        EXPECT_EQ(printed("more"), c.runs);
        EXPECT_EQ(printed("ready"), c.runs);
        // Yes saves the edit before running. Escape cancels both the save and the run.
        EXPECT_EQ(readFile(dir / "user/prog.bas"), c.file);
        EXPECT_TRUE(window->Startsubmenu->isEnabled());
    }
}

struct FaultCase {
    const char* program;
    int64_t line;
    const char* message;
    const char* lineSpoken;
};

class EditorRunnerFault : public EditorRunnerTest, public ::testing::WithParamInterface<FaultCase> {};

// One case each for a load-time syntax error, a run-time error, and a RETURN with no GOSUB.
TEST_P(EditorRunnerFault, BringsTheEditorToTheLineAndSpeaksTheMessageAndTheLine) {
    edit(GetParam().program);
    // The cursor starts at the top, so landing on the faulty line shows the editor moved there.
    key(Qt::Key_Home, Qt::ControlModifier);
    runWith(
        Qt::Key_F5, [] {}, [&] { return spoke(GetParam().lineSpoken); });
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
    EXPECT_EQ(editor->currentBasicLine(), GetParam().line);
    EXPECT_TRUE(spoke(GetParam().message)) << ::testing::PrintToString(speech->spoken());
    EXPECT_EQ(editor->message(), GetParam().message);
    EXPECT_TRUE(spoke(GetParam().lineSpoken));
    // The fault is reported in the editor only, with no message box.
    EXPECT_TRUE(host.shell.messages.empty()) << ::testing::PrintToString(host.shell.messages);  // no box to dismiss
}

INSTANTIATE_TEST_SUITE_P(LoadAndRun, EditorRunnerFault,
                         ::testing::Values(FaultCase{"10 PRINT 1\n20 IF X = 1 PRINT 2\n30 END\n", 20,
                                                     "Syntax error in line 20: THEN expected", "20 IF X = 1 PRINT 2"},
                                           FaultCase{"10 A = 0\n20 PRINT 1\n30 PRINT 1 / A\n", 30,
                                                     "Division by zero in line 30", "30 PRINT 1 / A"},
                                           FaultCase{"10 GOSUB 100\n20 PRINT 2\n100 RETURN\n", 100,
                                                     "RETURN without GOSUB in line 100", "100 RETURN"}));

TEST_F(EditorRunnerTest, F8StepsStatementByStatementSpeakingEachAndTheEditorFollows) {
    edit("10 A = 5: B$ = \"hi\"\n20 IF A > 3 THEN 40\n30 PRINT \"no\"\n40 PRINT A; B$\n");
    std::vector<int64_t> editorLines;
    std::vector<std::string> messages;  // the message line at each pause
    runWith(
        Qt::Key_F8,
        [&] {
            editorLines.push_back(editor->currentBasicLine());
            messages.push_back(editor->message());
            // F8 during a pause runs the next statement and pauses again.
            key(Qt::Key_F8);
        },
        [&] { return printed("ready"); });
    EXPECT_EQ(spokenStarting("line "), (std::vector<std::string>{"line 10: A = 5", "line 10: B$ = \"hi\"",
                                                                 "line 20: IF A > 3 THEN 40", "line 40: PRINT A; B$"}));
    EXPECT_EQ(editorLines, (std::vector<int64_t>{10, 10, 20, 40}));
    // The editor's message line shows the same text that was spoken at each pause.
    EXPECT_EQ(messages, spokenStarting("line "));
    // The message line is empty once the run ends.
    EXPECT_EQ(editor->message(), "");
    EXPECT_TRUE(printed(" 5 hi"));
    EXPECT_FALSE(printed("no"));
}

TEST_F(EditorRunnerTest, ABreakpointStopsEachTimeItsLineIsEnteredAndF7SpeaksTheVariables) {
    edit("10 DIM D(5): N$ = \"hello\"\n20 FOR I = 1 TO 3\n30 D(I) = I * 7\n40 PRINT D(I); N$\n50 NEXT I\n");
    ASSERT_TRUE(editor->showBasicLine(40));
    key(Qt::Key_F9);
    ASSERT_EQ(editor->breakpoints(), std::set<int64_t>{40});
    key(Qt::Key_Home, Qt::ControlModifier);
    runWith(
        Qt::Key_F5,
        [&] {
            key(Qt::Key_F7);
            // F5 during a pause continues to the next breakpoint.
            key(Qt::Key_F5);
        },
        [&] { return printed("ready"); });
    EXPECT_EQ(spokenStarting("line "), (std::vector<std::string>(3, "line 40: PRINT D(I); N$")));
    // F7 speaks the variables of the paused statement, with their current values.
    EXPECT_EQ(spokenStarting("D("),
              (std::vector<std::string>{"D(1) is 7, I is 1, N$ is hello", "D(2) is 14, I is 2, N$ is hello",
                                        "D(3) is 21, I is 3, N$ is hello"}));
    EXPECT_TRUE(printed(" 21 hello"));
}

TEST_F(EditorRunnerTest, ShiftF7AsksForAVariableAndSpeaksItsValue) {
    edit("10 DIM D(3): D(2) = 7: T$ = \"ok\"\n20 PRINT T$\n");
    ASSERT_TRUE(editor->showBasicLine(20));
    key(Qt::Key_F9);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"d(2)", "d(2) is 7"}, {"T$", "T$ is ok"}, {"Q9", "No such variable."}, {"D(9)", "No such variable."}};
    runWith(
        Qt::Key_F5,
        [&] {
            for (const auto& [name, said] : cases) {
                // The question is a modal window of its own: answered from inside its loop.
                QTimer answer;
                // Structured bindings cannot be captured in C++17, so the init-capture copies the
                // name.
                QObject::connect(&answer, &QTimer::timeout, [&, name = name] {
                    auto* question = QApplication::activeModalWidget();
                    auto* edit = question ? question->findChild<QLineEdit*>() : nullptr;
                    if (!edit) return;
                    answer.stop();
                    QTest::keyClicks(edit, QString::fromStdString(name));
                    QTest::keyClick(edit, Qt::Key_Return);
                });
                answer.start(10);
                speech->clearLog();
                key(Qt::Key_F7, Qt::ShiftModifier);
                // Each answer is awaited before the next question is asked.
                EXPECT_TRUE(QTest::qWaitFor([&] { return spoke(said); }, 3000)) << name;
            }
            key(Qt::Key_F5);
        },
        [&] { return printed("ready"); });
}

TEST_F(EditorRunnerTest, CtrlTEndsAPausedRunBeforeItsStatement) {
    edit("10 PRINT \"first\"\n20 PRINT \"second\"\n");
    int pauses = 0;
    runWith(
        Qt::Key_F8,
        [&] {
            if (++pauses == 1)
                key(Qt::Key_F8);
            else
                key(Qt::Key_T, Qt::ControlModifier);
        },
        [&] { return printed("ready"); });
    EXPECT_EQ(pauses, 2);
    EXPECT_TRUE(printed("first"));
    EXPECT_FALSE(printed("second"));
    EXPECT_TRUE(spoke("stopped"));
}

TEST_F(EditorRunnerTest, VariableKeysOutsideAPauseSaySo) {
    edit("10 PRINT 1\n");
    speech->clearLog();
    // F7 outside a pause is answered in speech instead of being ignored.
    key(Qt::Key_F7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spoke("The program is not paused."); }, 3000));
}

}  // namespace
