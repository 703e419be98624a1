// The virtual screen as a widget: keys sent to its memo, what the fake engine spoke and what
// the fake wave bank played.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "gui/VirtualScreenWindow.h"
#include "gui/Windows.h"
#include "runtime/Input.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"

using Lines = std::vector<std::string>;

namespace {

constexpr int kReviewSwitch = 50730;

class VirtualScreenTest : public ::testing::Test {
protected:
    FakeHost host;
    FakeSpeech speech{host.pump};
    std::unique_ptr<VirtualScreenWindow> form;

    void SetUp() override {
        languageBase = 2000;
        soundsEnabled = true;
        memoryImage.fill(0);
        reviewAtEdge = false;
        wordDelimiters = "\r ,";
        // Every character is spoken as itself, a few by name.
        for (int code = 0; code < kEchoKeyCount; ++code)
            echoKeys[code] = {static_cast<uint8_t>(code), std::string(1, char(code))};
        echoKeys[13].text = "enter";
        echoKeys[32].text = "space";
        speech.connectSapi4();
        ASSERT_TRUE(voiceSelected);
        form = std::make_unique<VirtualScreenWindow>();
        windows.virtualScreen = form.get();
        speech.clearLog();
    }
    void TearDown() override {
        windows.virtualScreen = nullptr;
        form.reset();
    }

    // Shows the review over `lines` without the modal loop, caret at `line`, `column`.
    void Review(const Lines& lines, int line = 0, int column = 0) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
        form->setScreenText(text);
        form->show();
        QTextCursor cursor = form->virtualscrmemo->textCursor();
        cursor.setPosition(form->virtualscrmemo->document()->findBlockByNumber(line).position() + column);
        form->virtualscrmemo->setTextCursor(cursor);
        speech.clearLog();
        host.waves.log.clear();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form->virtualscrmemo, key, modifiers);
    }
    std::size_t Clicks() const {
        return static_cast<std::size_t>(std::count(host.waves.log.begin(), host.waves.log.end(), "click16 play wait"));
    }
    Lines Said() const {
        Lines out;
        for (const auto& text : speech.spoken()) out.push_back(Cp1250ToUtf8(text));
        return out;
    }
    // Runs ShowVirtualScreen with `whileOpen` running inside its modal loop.
    void Open(std::function<void()> whileOpen) {
        QTimer::singleShot(0, form.get(), [this, whileOpen] {
            whileOpen();
            if (form->isVisible()) Key(Qt::Key_Escape);
        });
        ShowVirtualScreen();
    }
};

// The two-note signal as the wave log shows it.
const Lines kReviewSignal = {"snd15 looped 1",   "snd15 rate 19200", "snd15 volume 0", "snd15 play", "snd25 looped 1",
                             "snd25 rate 28800", "snd25 volume 0",   "snd25 play",     "snd15 stop", "snd25 stop"};

TEST_F(VirtualScreenTest, MemoryByteSwitchesTheReviewOff) {
    memoryImage[kReviewSwitch] = 1;
    pendingKey = "\x81";
    bool opened = false;
    QTimer::singleShot(0, form.get(), [&] {
        opened = form->isVisible();
        if (opened) form->reject();
    });
    ShowVirtualScreen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(pendingKey, "\x81");
    EXPECT_TRUE(host.waves.log.empty());
    EXPECT_TRUE(speech.spoken().empty());
}

TEST_F(VirtualScreenTest, OpensOverACopyOfTheScreenAndClosesWithEndOfScreen) {
    host.screen.lines[0] = Utf8ToCp1250("dobrý ďeň;");
    host.screen.lines[1] = "abc";
    pendingKey = "\x82";
    host.waves.log.clear();
    std::string memoText;
    int caret = -1;
    Lines saidWhileOpen;
    QWidget* focused = nullptr;
    Open([&] {
        focused = form->focusWidget();
        memoText = form->virtualscrmemo->toPlainText().toStdString();
        caret = form->caretPosition();
        saidWhileOpen = Said();
    });
    // 24 lines, each followed by its line break.
    EXPECT_EQ(memoText, "dobrý ďeň;\nabc" + std::string(23, '\n'));
    EXPECT_EQ(form->screenText(), host.screen.text());
    EXPECT_EQ(caret, 0);
    EXPECT_EQ(focused, form->virtualscrmemo);
    EXPECT_TRUE(pendingKey.empty());  // the key that opened the review stays here
    EXPECT_EQ(saidWhileOpen, (Lines{"Screen"}));
    EXPECT_EQ(Said(), (Lines{"Screen", "end of screen"}));
    Lines twice = kReviewSignal;
    twice.insert(twice.end(), kReviewSignal.begin(), kReviewSignal.end());
    EXPECT_EQ(host.waves.log, twice);
    EXPECT_EQ(host.timer.startedIntervals, (std::vector<int>{100, 100}));
    EXPECT_EQ(form->result(), VirtualScreenWindow::kModalCancel);
}

TEST_F(VirtualScreenTest, KeysReadTheCopyWhileOpenAndTheEdgeFlagOutlivesTheWindow) {
    host.screen.lines[0] = "first";
    host.screen.lines[1] = "second";
    Open([&] {
        Key(Qt::Key_Down);
        Key(Qt::Key_F2);
        Key(Qt::Key_Up);
        Key(Qt::Key_Up);  // at the top: the first time silent
    });
    EXPECT_TRUE(reviewAtEdge);
    EXPECT_EQ(Said(), (Lines{"Screen", "second", "line 2, column 1", "first", "first", "end of screen"}));
    host.waves.log.clear();
    Open([&] { Key(Qt::Key_Up); });  // the next opening starts at the top, still at the edge
    EXPECT_EQ(Clicks(), 1u);
}

TEST_F(VirtualScreenTest, EscapeClosesEvenWithoutAnEngine) {
    voiceSelected = false;
    ttsCentral.reset();  // nobody to speak to
    host.waves.log.clear();
    Open([&] { QTest::keyClick(form->virtualscrmemo, Qt::Key_Escape); });
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(speech.spoken().empty());
    Lines twice = kReviewSignal;
    twice.insert(twice.end(), kReviewSignal.begin(), kReviewSignal.end());
    EXPECT_EQ(host.waves.log, twice);
}

TEST_F(VirtualScreenTest, UpOnTheFirstLineClicksFromTheSecondTime) {
    Review({"first", "second", "third"});
    Key(Qt::Key_Up);
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_TRUE(reviewAtEdge);
    Key(Qt::Key_Up);
    EXPECT_EQ(Clicks(), 1u);
    Key(Qt::Key_Down);
    EXPECT_FALSE(reviewAtEdge);
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_EQ(Said(), (Lines{"first", "first", "second"}));
}

TEST_F(VirtualScreenTest, LastLineAndAnEmptyLastLineAreEdges) {
    Review({"one", "two", ""}, 1);
    Key(Qt::Key_Down);  // onto the empty last line, which the line count leaves out
    EXPECT_TRUE(reviewAtEdge);
    Key(Qt::Key_Down);
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_EQ(Said(), (Lines{"empty line", "empty line"}));
}

TEST_F(VirtualScreenTest, EmptyLineIsSpokenAsEmptyLine) {
    Review({"abc", "", "def"});
    Key(Qt::Key_Down);
    EXPECT_EQ(Said(), (Lines{"empty line"}));
    EXPECT_FALSE(reviewAtEdge);
}

struct PositionCase {
    int line, column;
    int caret;
    const char* said;
};
class PositionTest : public VirtualScreenTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionTest, F2SaysLineAndColumn) {
    Review({"abcdefghij", "", "klmnopqrst"}, GetParam().line, GetParam().column);
    EXPECT_EQ(form->caretPosition(), GetParam().caret);
    Key(Qt::Key_F2);
    EXPECT_EQ(Said(), (Lines{GetParam().said}));
    EXPECT_EQ(form->caretPosition(), GetParam().caret);  // F2 does not move the caret
}

INSTANTIATE_TEST_SUITE_P(Positions, PositionTest,
                         ::testing::Values(PositionCase{0, 0, 0, "line 1, column 1"},
                                           PositionCase{0, 10, 10, "line 1, column 11"},
                                           PositionCase{1, 0, 12, "line 2, column 1"},
                                           PositionCase{2, 4, 18, "line 3, column 5"}));

TEST_F(VirtualScreenTest, RightAtTheEndOfTheText) {
    Review({"ab", "xy"}, 1, 0);
    Key(Qt::Key_Right);  // onto the last character
    Key(Qt::Key_Right);  // to the end: first time at the edge, silent
    EXPECT_EQ(Clicks(), 0u);
    Key(Qt::Key_Right);  // still at the end: click
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_EQ(Said(), (Lines{"y"}));
}

TEST_F(VirtualScreenTest, CharacterKeysSpeakTheCharacterAfterTheCaret) {
    Review({"ab", "cd"}, 0, 1);
    Key(Qt::Key_End);   // before the line break
    Key(Qt::Key_Home);  // back to the start: an edge of the text
    Key(Qt::Key_Left);  // still there: click
    EXPECT_EQ(Clicks(), 1u);
    // Shift reads the character after the selection's start, as without Shift; the start
    // stays at the edge.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Said(), (Lines{"enter", "a", "a", "a"}));
    EXPECT_EQ(Clicks(), 2u);
}

TEST_F(VirtualScreenTest, CtrlArrowsReadWordsUpToADelimiter) {
    Review({"ab cd,ef gh", "xy"}, 0, 0);
    Key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(form->caretPosition(), 3);
    EXPECT_EQ(Said(), (Lines{"cd"}));  // without the comma

    Review({"ab cd", "xy"}, 0, 0);
    Key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(form->caretPosition(), 3);
    EXPECT_EQ(Said(), (Lines{"cd"}));  // without the line break

    Review({"ab cd", "xy"}, 0, 5);
    Key(Qt::Key_Left, Qt::ControlModifier);
    ASSERT_EQ(form->caretPosition(), 3);
    EXPECT_EQ(Said(), (Lines{"cd"}));
}

TEST_F(VirtualScreenTest, CtrlLeftAtALineStartStopsSilentlyOnTheLineBreak) {
    Review({"ab cd", "xy"}, 1, 0);
    Key(Qt::Key_Left, Qt::ControlModifier);  // to the end of the line above, as an edit box does
    ASSERT_EQ(form->caretPosition(), 5);
    EXPECT_TRUE(Said().empty());
}

TEST_F(VirtualScreenTest, CaretOnADelimiterReadsNoWord) {
    Review({"ab ,cd"}, 0, 0);
    Key(Qt::Key_Right, Qt::ControlModifier);  // the memo stops on the comma, a word of its own
    ASSERT_EQ(form->caretPosition(), 3);
    ASSERT_EQ(form->screenText()[3], ',');
    EXPECT_EQ(Said(), Lines{});
    Key(Qt::Key_Right, Qt::ControlModifier);  // on to the word after it
    EXPECT_EQ(Said(), (Lines{"cd"}));
}

// Ctrl+Up and Ctrl+Down move the caret a line and read it, as the plain keys do.
TEST_F(VirtualScreenTest, CtrlUpAndCtrlDownMoveALineLikeThePlainKeys) {
    Review({"first", "second", "third"}, 0, 2);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form->caretPosition(), 7 + 2);
    Key(Qt::Key_Down, Qt::ControlModifier);
    Key(Qt::Key_Up, Qt::ControlModifier);
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(form->caretPosition(), 2);
    EXPECT_EQ(Said(), (Lines{"second", "third", "second", "first"}));
    EXPECT_TRUE(reviewAtEdge);
}

TEST_F(VirtualScreenTest, NothingIsSpokenOrClickedWithoutAnEngine) {
    voiceSelected = false;
    Review({"first", "second"});
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_F2);
    Key(Qt::Key_Down);
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_EQ(form->caretPosition(), 7);  // the caret still moves
}

TEST_F(VirtualScreenTest, TypingChangesNeitherTheCopyNorTheScreen) {
    host.screen.lines[0] = "abc";
    std::string copy;
    bool stillOpen = false;
    Open([&] {
        Key(Qt::Key_End);
        QTest::keyClicks(form->virtualscrmemo, "xyz");
        Key(Qt::Key_Return);
        Key(Qt::Key_Backspace);
        Key(Qt::Key_Home);
        Key(Qt::Key_Delete);
        copy = form->virtualscrmemo->toPlainText().toStdString();
        stillOpen = form->isVisible();  // Enter belongs to the memo, not to the Close button
    });
    EXPECT_EQ(copy, "abc" + std::string(24, '\n'));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(host.screen.lines[0], "abc");
    EXPECT_EQ(form->screenText(), host.screen.text());
    // The next opening copies the screen afresh.
    host.screen.lines[0] = "def";
    Open([&] { copy = form->virtualscrmemo->toPlainText().toStdString(); });
    EXPECT_EQ(copy, "def" + std::string(24, '\n'));
}

TEST_F(VirtualScreenTest, WindowCaptionsAndControls) {
    EXPECT_EQ(form->windowTitle(), "Screen");
    EXPECT_EQ(form->closebitbtn->text(), "&Close");
    EXPECT_TRUE(form->closebitbtn->isDefault());
    EXPECT_FALSE(form->closebitbtn->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(form->virtualscrmemo->isReadOnly());
    EXPECT_EQ(form->virtualscrmemo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(form->virtualscrmemo->accessibleName().isEmpty());
    EXPECT_FALSE(form->closebitbtn->accessibleName().isEmpty());
    QTest::mouseClick(form->closebitbtn, Qt::LeftButton);
    EXPECT_EQ(form->result(), VirtualScreenWindow::kModalCancel);
}

}  // namespace
