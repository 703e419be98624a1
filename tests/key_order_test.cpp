// Typing while the program speaks: keys typed ahead at a human pace, on the real event loop,
// against a voice whose every text lasts 300 ms. Each key must be handled once, in the order
// it was typed, and cut the name still being spoken; the last name is heard whole.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "gui/EditorWindow.h"
#include "gui/InputDialog.h"
#include "gui/VirtualScreenWindow.h"
#include "gui/Windows.h"
#include "platform/QtKeyOrder.h"
#include "platform/QtPump.h"
#include "platform/QtSoundTimer.h"
#include "runtime/KeyTable.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/KeyNames.h"
#include "tests/fakes/TypeAhead.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kText_ms = 300;

class KeyOrderTest : public ::testing::Test {
protected:
    FakeHost host;
    FakeSpeech speech{host.pump};
    QtPump pump;
    QtSoundTimer timer;

    void SetUp() override {
        languageBase = 2000;
        announceFocus = false;
        atEdge = false;
        reviewAtEdge = false;
        wordDelimiters = "\r ,";
        KeyTableClear();
        UseAsciiKeyNames();
        // Waits run on the real event loop, the SOUND wait ends on the real timer.
        runtimeHost.pump = &pump;
        runtimeHost.timer = &timer;
        timer.setHandler(EndSoundWait);
        speech.connectSapi4();
        speech.speakInRealTime(kText_ms);
        speech.clearLog();
    }

    // Every name but the last was cut by the next key; the last was heard whole.
    void ExpectEachCutButTheLast(const Lines& names) {
        Lines expected;
        for (std::size_t i = 0; i < names.size(); ++i)
            expected.push_back((i + 1 < names.size() ? "cut " : "whole ") + names[i]);
        EXPECT_EQ(speech.heard(), expected);
    }
};

Lines KeyNames(const std::string& typed) {
    Lines names;
    for (char c : typed) names.push_back("key " + std::string(1, c));
    return names;
}

TEST_F(KeyOrderTest, InputDialogKeepsEveryKeyInOrderWhileEchoesAreCut) {
    InputDialog form;
    runtimeHost.inputDialog = &form;
    // "adxm", Left onto the m, Backspace deletes the x, "a", End, then the rest of the couple.
    const auto strokes = TextStrokes("adxm") +
                         std::vector<Stroke>{KeyStroke(Qt::Key_Left), KeyStroke(Qt::Key_Backspace)} + TextStrokes("a") +
                         std::vector<Stroke>{KeyStroke(Qt::Key_End)} + TextStrokes(" s evou");
    const int lastKey_ms = TypeAhead(form.inputedit, strokes);
    // Enter long after the last echo has ended.
    TypeAhead(form.inputedit, {KeyStroke(Qt::Key_Return)}, lastKey_ms + 2 * kText_ms);

    form.setEditText("");
    form.activateEdit();
    ASSERT_EQ(form.showModal(), 1);

    EXPECT_EQ(form.editText(), "adam s evou");
    // The echoes in key order: Left speaks the m it lands before, Backspace the x it
    // deletes, End says nothing.
    const Lines names = KeyNames("adxm") + Lines{"key m", "key x", "key a"} + KeyNames(" s evou");
    EXPECT_EQ(speech.spoken(), names);
    ExpectEachCutButTheLast(names);
    EXPECT_EQ(HeldKeyCount(), 0);
}

// Keys faster than anything is handled (a key held down, a fast typist): each key waits
// for the one before it, and whatever a handler starts while the next key is already
// there (the tone before a capital, the echo) ends at once instead of sounding in full.
// Every key still comes once and in order; only the last echo is heard whole.
TEST_F(KeyOrderTest, InputDialogWorksOffABurstCuttingEveryEchoButTheLast) {
    InputDialog form;
    runtimeHost.inputDialog = &form;
    // All of them within a few milliseconds, while the first capital's tone still sounds.
    const auto strokes = TextStrokes("AdaXm") +
                         std::vector<Stroke>{KeyStroke(Qt::Key_Left), KeyStroke(Qt::Key_Backspace)} + TextStrokes("M") +
                         std::vector<Stroke>{KeyStroke(Qt::Key_End)} + TextStrokes(" S Evou");
    const int lastKey_ms = TypeAhead(form.inputedit, strokes, 50, 1, 0);
    TypeAhead(form.inputedit, {KeyStroke(Qt::Key_Return)}, lastKey_ms + 2 * kText_ms);

    form.setEditText("");
    form.activateEdit();
    ASSERT_EQ(form.showModal(), 1);

    EXPECT_EQ(form.editText(), "AdaMm S Evou");
    const Lines names = KeyNames("AdaXm") + Lines{"key m", "key X", "key M"} + KeyNames(" S Evou");
    EXPECT_EQ(speech.spoken(), names);
    ExpectEachCutButTheLast(names);
    EXPECT_EQ(HeldKeyCount(), 0);
}

// A program typed into the editor at a human pace and in a burst: every key once and in
// order, the echoes cut by the next key, Up reading the line above once the keys are done.
TEST_F(KeyOrderTest, EditorKeepsEveryKeyOfAProgramInOrder) {
    struct Case {
        int every_ms, hold_ms;
    };
    for (const Case pace : {Case{100, 40}, Case{1, 0}}) {
        EditorWindow form;
        form.newProgram();
        speech.clearLog();
        const auto strokes = TextStrokes("10 PRINT X") + std::vector<Stroke>{KeyStroke(Qt::Key_Return)} +
                             TextStrokes("20 ENX") + std::vector<Stroke>{KeyStroke(Qt::Key_Backspace)} +
                             TextStrokes("D") + std::vector<Stroke>{KeyStroke(Qt::Key_Up)};
        const int lastKey_ms = TypeAhead(form.editor, strokes, 50, pace.every_ms, pace.hold_ms);
        QTest::qWait(lastKey_ms + 2 * kText_ms);

        EXPECT_EQ(form.programText(), "10 PRINT X\n20 END") << pace.every_ms;
        const Lines names = KeyNames("10 PRINT X") + KeyNames("20 ENX") + Lines{"key X", "key D", "10 PRINT X"};
        EXPECT_EQ(speech.spoken(), names) << pace.every_ms;
        // The program's name, spoken as the window opened, was cut by the first key.
        Lines expected = {"cut new program"};
        for (std::size_t i = 0; i < names.size(); ++i)
            expected.push_back((i + 1 < names.size() ? "cut " : "whole ") + names[i]);
        const Lines heard = speech.heard();
        ASSERT_GE(heard.size(), expected.size());
        EXPECT_EQ(Lines(heard.end() - static_cast<std::ptrdiff_t>(expected.size()), heard.end()), expected);
        EXPECT_EQ(HeldKeyCount(), 0);
    }
}

TEST_F(KeyOrderTest, VirtualScreenWorksOffABurstOfRightKeysCuttingEveryEchoButTheLast) {
    VirtualScreenWindow form;
    windows.virtualScreen = &form;
    host.screen.lines[0] = "abcdefgh";
    const int lastKey_ms = TypeAhead(form.virtualscrmemo, std::vector<Stroke>(6, KeyStroke(Qt::Key_Right)), 200, 1, 0);
    int columnAtEscape = -1;
    QTimer::singleShot(lastKey_ms + 2 * kText_ms, [&] {
        columnAtEscape = form.virtualscrmemo->textCursor().positionInBlock();
        QTest::keyClick(form.virtualscrmemo, Qt::Key_Escape);
    });

    ShowVirtualScreen();
    windows.virtualScreen = nullptr;

    EXPECT_EQ(columnAtEscape, 6);
    const Lines spoken = speech.spoken();
    ASSERT_EQ(spoken.size(), 8u);
    const Lines names = KeyNames("bcdefg");
    EXPECT_EQ(Lines(spoken.begin() + 1, spoken.end() - 1), names);
    const Lines heard = speech.heard();
    ASSERT_EQ(heard.size(), 8u);
    Lines expected;
    for (std::size_t i = 0; i < names.size(); ++i)
        expected.push_back((i + 1 < names.size() ? "cut " : "whole ") + names[i]);
    EXPECT_EQ(Lines(heard.begin() + 1, heard.end() - 1), expected);
}

TEST_F(KeyOrderTest, VirtualScreenBurstOfDownKeysReadsTheLineItLandsOn) {
    VirtualScreenWindow form;
    windows.virtualScreen = &form;
    for (int i = 0; i < 24; ++i) host.screen.lines[i] = "line " + std::to_string(i);
    // Five Down keys faster than a line is read, then Escape after the last line was read.
    // They start once the opening signal (100 ms) has sounded.
    const int lastKey_ms = TypeAhead(form.virtualscrmemo, std::vector<Stroke>(5, KeyStroke(Qt::Key_Down)), 200);
    int lineAtEscape = -1;
    QTimer::singleShot(lastKey_ms + 2 * kText_ms, [&] {
        lineAtEscape = form.virtualscrmemo->textCursor().blockNumber();
        QTest::keyClick(form.virtualscrmemo, Qt::Key_Escape);
    });

    ShowVirtualScreen();
    windows.virtualScreen = nullptr;

    EXPECT_EQ(lineAtEscape, 5);
    const Lines read = {"line 1", "line 2", "line 3", "line 4", "line 5"};
    const Lines spoken = speech.spoken();
    ASSERT_EQ(spoken.size(), 7u);
    EXPECT_EQ(spoken.front(), "Screen");
    EXPECT_EQ(Lines(spoken.begin() + 1, spoken.end() - 1), read);
    EXPECT_EQ(spoken.back(), "end of screen");
    EXPECT_EQ(speech.heard(), (Lines{"cut Screen", "cut line 1", "cut line 2", "cut line 3", "cut line 4",
                                     "whole line 5", "whole end of screen"}));
}

// A key typed while the key that opens the review is still sounding its signal goes to the
// review window once it is open: it is neither lost nor handled by the dialog beneath. The
// release of the key that opened it still belongs to the dialog.
TEST_F(KeyOrderTest, KeyTypedWhileTheReviewOpensGoesToTheReview) {
    InputDialog dialog;
    VirtualScreenWindow review;
    windows.virtualScreen = &review;
    runtimeHost.inputDialog = &dialog;
    runtimeHost.waves = &host.waves;
    for (int i = 0; i < 24; ++i) host.screen.lines[i] = "line " + std::to_string(i);
    // Up opens the review (its opening signal lasts 100 ms); Down comes 30 ms after it.
    TypeAhead(dialog.inputedit, {KeyStroke(Qt::Key_Up), KeyStroke(Qt::Key_Down)}, 50, 30, 20);
    int reviewLine = -1;
    QTimer::singleShot(50 + 100 + 3 * kText_ms, [&] {
        reviewLine = review.isVisible() ? review.virtualscrmemo->textCursor().blockNumber() : -2;
        if (review.isVisible()) QTest::keyClick(review.virtualscrmemo, Qt::Key_Escape);
        QTimer::singleShot(2 * kText_ms, [&] { QTest::keyClick(dialog.inputedit, Qt::Key_Return); });
    });

    dialog.setEditText("");
    dialog.activateEdit();
    ASSERT_EQ(dialog.showModal(), 1);
    windows.virtualScreen = nullptr;

    EXPECT_EQ(reviewLine, 1);
    EXPECT_EQ(dialog.editText(), "");
    EXPECT_EQ(speech.spoken(), (Lines{"Screen", "line 1", "end of screen"}));
}

}  // namespace
