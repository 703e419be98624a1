// The input dialog as a widget: keys sent to its edit box, what the fake engine spoke and
// what the fake wave bank played; braille chords typed on the dot keys.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "gui/InputDialog.h"
#include "input/BrailleTables.h"
#include "input/Chords.h"
#include "runtime/Input.h"
#include "runtime/KeyTable.h"
#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"
#include "speech/SpeechOutput.h"
#include "speech/SpeechState.h"
#include "speech/VoiceSelection.h"
#include "tests/fakes/FakeHost.h"
#include "tests/fakes/FakeSpeech.h"
#include "tests/fakes/KeyEvents.h"
#include "tests/fakes/KeyNames.h"

// Collects each message passed to ShowErrorBox, so TearDown and the error-handler test can check
// what would have been shown; SetUp empties it before each test.
std::vector<std::string> errorBoxes;
void ShowErrorBox(const std::string& message) { errorBoxes.push_back(message); }

namespace {

using Lines = std::vector<std::string>;

// A small braille table: the prefix #cap is dot 6, a is dot 1, b is dots 1 and 2, ch is dots 1, 4,
// 5 and 6, and under #cap dot 1 gives A. The tests below show F as dot 1, D as dot 2, J, K and L
// as dots 4, 5 and 6.
const char* const kBrailleTable =
    "[prefixes]\r\n#cap=6\r\n"
    "[characters]\r\na=1\r\nb=12\r\nch=1456\r\n"
    "[#cap]\r\nA=1\r\n";

// Each test gets a fresh fake host, a fake speech engine and a new dialog, but many settings are
// globals, so SetUp must reset them.
class InputDialogTest : public ::testing::Test {
protected:
    FakeHost host;
    // Built from host.pump, so host must stay declared before speech: members are constructed in
    // declaration order.
    FakeSpeech speech{host.pump};
    std::unique_ptr<InputDialog> form;

    // Resets every global the dialog reads, because the values persist from the previous test. The
    // braille table and the speech connection are set before the dialog is built, and forget()
    // afterwards drops whatever construction spoke or played.
    void SetUp() override {
        languageBase = 2000;
        announceFocus = false;
        atEdge = false;
        currentPrefix.clear();
        chordDots.clear();
        KeyTableClear();
        wordDelimiters = "\r ,";
        UseAsciiKeyNames();
        // Echo names for backspace and escape; the Escape test expects "escape" to be spoken.
        echoKeys[8] = {8, "backspace"};
        echoKeys[27] = {27, "escape"};
        prefixCount = 0;
        LoadBrailleTableFromText(kBrailleTable);
        speech.connectSapi4();
        form = std::make_unique<InputDialog>();
        forget();
        errorBoxes.clear();
    }
    // No handler may raise an error that the test did not ask for: the error box would show it.
    void TearDown() override { EXPECT_EQ(errorBoxes, Lines{}); }

    // Empties both logs, so each check sees only what followed the last call.
    void forget() {
        speech.clearLog();
        host.waves.log.clear();
    }
    // Shows the dialog without its modal loop, with `text` and the caret at `caret`.
    void Edit(const std::string& text, int caret) {
        form->show();
        form->setEditText(Utf8ToCp1250(text));
        form->inputedit->setCursorPosition(caret);
        // Drops anything spoken or played while the text and caret were set up.
        forget();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form->inputedit, key, modifiers);
    }
    void Press(Qt::Key key) { QTest::keyPress(form->inputedit, key); }
    void Release(Qt::Key key) { QTest::keyRelease(form->inputedit, key); }
    // Converts the engine's CP1250 text to UTF-8, so expectations such as "d caron" tests can be
    // written as plain UTF-8 literals.
    Lines Said() const {
        Lines out;
        for (const auto& text : speech.spoken()) out.push_back(Cp1250ToUtf8(text));
        return out;
    }
    // The clicks and beeps played, in order.
    Lines Sounds() const {
        Lines out;
        // Keeps only the lines that end in " play wait", without that suffix; for example "click2
        // play wait" gives "click2". A line that is only the suffix is dropped by the size check.
        for (const auto& line : host.waves.log) {
            const std::string suffix = " play wait";
            if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(line.substr(0, line.size() - suffix.size()));
        }
        return out;
    }
    std::string Text() const { return Cp1250ToUtf8(form->editText()); }
    // Runs the dialog modally with `whileOpen` inside its loop; gives showModal's result.
    int Modal(std::function<void()> whileOpen) {
        QTimer::singleShot(0, form.get(), [this, whileOpen] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
            whileOpen();
            if (form->isVisible()) form->close();
        });
        form->activateEdit();
        return form->showModal();
    }
    // Sends the key to whichever widget has focus, so Tab and Return travel through the dialog as
    // a user's keys would.
    void FocusKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

// Every focusable child must have an accessible name; a failure prints the control's object name.
TEST_F(InputDialogTest, CaptionsAndAccessibleNames) {
    EXPECT_EQ(form->windowTitle(), "Enter data");
    EXPECT_EQ(form->Enterbitbtn->text(), "&OK");
    EXPECT_EQ(form->exitprogrambtn->text(), "E&xit program");
    EXPECT_TRUE(form->Enterbitbtn->isDefault());
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const bool focusable = control->focusPolicy() != Qt::NoFocus;
        EXPECT_TRUE(!focusable || !control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
}

// Opening speaks nothing. Three Tabs from the edit go to OK, then to Exit program and back to the
// edit, which speaks its text. The closing Return confirms with 1 and adds nothing to the log, and
// announceFocus is false again afterwards.
TEST_F(InputDialogTest, FocusIsSilentOnOpeningAndAnnouncedWhenTabbing) {
    Lines saidOnOpening, saidAfterTabs;
    const int result = Modal([&] {
        saidOnOpening = Said();
        FocusKey(Qt::Key_Tab);
        FocusKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClicks(form->inputedit, "ab");
        forget();
        FocusKey(Qt::Key_Tab);
        FocusKey(Qt::Key_Tab);
        FocusKey(Qt::Key_Tab);
        saidAfterTabs = Said();
        FocusKey(Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(saidOnOpening, Lines{});
    EXPECT_EQ(Said(), (Lines{"&OK", "E&xit program", "ab"}));
    EXPECT_EQ(saidAfterTabs, (Lines{"&OK", "E&xit program", "ab"}));
    EXPECT_FALSE(announceFocus);
}

// Returning to an edit that holds no text announces "empty line" in place of its text.
TEST_F(InputDialogTest, TabbingBackToAnEmptyEditSaysEmptyLine) {
    Modal([&] {
        FocusKey(Qt::Key_Tab);
        FocusKey(Qt::Key_Backtab, Qt::ShiftModifier);
    });
    EXPECT_EQ(Said(), (Lines{"&OK", "empty line"}));
}

// Escape is echoed but leaves the dialog open; Return then confirms with 1, keeping the typed
// "12".
TEST_F(InputDialogTest, EnterConfirmsAndEscapeClosesNothing) {
    bool visibleAfterEscape = false;
    const int result = Modal([&] {
        QTest::keyClicks(form->inputedit, "12");
        Key(Qt::Key_Escape);
        visibleAfterEscape = form->isVisible();
        Key(Qt::Key_Return);
    });
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(form->editText(), "12");
    EXPECT_EQ(Said(), (Lines{"key 1", "key 2", "escape"}));
}

// A plain close returns 2 and clears the current prefix but keeps savedPrefix.
TEST_F(InputDialogTest, CloseBoxClosesWithoutOk) {
    currentPrefix = "#cap";
    savedPrefix = "#cap";
    const int result = Modal([&] { form->close(); });
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(announceFocus);
    EXPECT_EQ(currentPrefix, "");
    EXPECT_EQ(savedPrefix, "#cap");  // kept for the next answer
}

// The slash is typed but not echoed.
TEST_F(InputDialogTest, TypedKeysAreEchoedButNotKey191) {
    Edit("", 0);
    QTest::keyClicks(form->inputedit, "b/");
    EXPECT_EQ(Text(), "b/");
    EXPECT_EQ(Said(), (Lines{"key b"}));
}

// Backspace at the end speaks the deleted "b" and clicks; at position 0 it deletes nothing and
// only beeps.
TEST_F(InputDialogTest, BackspaceSpeaksWhatItDeletesAndBeepsAtTheStart) {
    Edit("ab", 2);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), "a");
    EXPECT_EQ(Said(), (Lines{"key b"}));
    EXPECT_EQ(Sounds(), (Lines{"click2"}));
    form->inputedit->setCursorPosition(0);
    forget();
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Said(), Lines{});
    EXPECT_EQ(Sounds(), (Lines{"click2", "beep"}));
}

TEST_F(InputDialogTest, DeleteSpeaksTheCharacterAtTheCaretAndBeepsAtTheEnd) {
    Edit("ab", 0);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), "b");
    EXPECT_EQ(Said(), (Lines{"key a"}));
    EXPECT_EQ(Sounds(), (Lines{"click2"}));
    form->inputedit->setCursorPosition(1);
    forget();
    Key(Qt::Key_Delete);
    EXPECT_EQ(Said(), Lines{});
    EXPECT_EQ(Sounds(), (Lines{"click2", "beep"}));
}

// The first Left lands on "a" at position 0 without a beep; a second Left at the start repeats "a"
// and beeps.
TEST_F(InputDialogTest, LeftSpeaksAndBeepsOnlyWhenRepeatedAtTheStart) {
    Edit("ab", 1);
    Key(Qt::Key_Left);
    EXPECT_EQ(Said(), (Lines{"key a"}));
    EXPECT_EQ(Sounds(), Lines{});
    Key(Qt::Key_Left);
    EXPECT_EQ(Said(), (Lines{"key a", "key a"}));
    EXPECT_EQ(Sounds(), (Lines{"beep"}));
}

TEST_F(InputDialogTest, AnyLeftInAnEmptyEditBeeps) {
    Edit("", 0);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(Sounds(), (Lines{"beep", "beep"}));
    EXPECT_EQ(Said(), Lines{});
}

// From 0, the first Right lands on "b"; the second reaches the end with a click; the third stays
// there, clicking and beeping, and speaks nothing.
TEST_F(InputDialogTest, RightClicksOntoTheEndAndThenBeeps) {
    Edit("ab", 0);
    Key(Qt::Key_Right);
    EXPECT_EQ(Said(), (Lines{"key b"}));
    EXPECT_EQ(Sounds(), Lines{});
    Key(Qt::Key_Right);
    EXPECT_EQ(Sounds(), (Lines{"click2"}));
    Key(Qt::Key_Right);
    EXPECT_EQ(Sounds(), (Lines{"click2", "click2", "beep"}));
    EXPECT_EQ(Said(), (Lines{"key b"}));
}

// The caret goes from 0 to 4, the start of "two". Only "two" is read, because the comma is one of
// the word delimiters set in SetUp.
TEST_F(InputDialogTest, CtrlRightReadsTheNextWordUpToTheComma) {
    Edit("one two,three", 0);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(form->caretPosition(), 4);
    EXPECT_EQ(Said(), (Lines{"two"}));
}

TEST_F(InputDialogTest, CtrlLeftReadsTheWordAtTheCaret) {
    Edit("one two", 7);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(form->caretPosition(), 4);
    EXPECT_EQ(Said(), (Lines{"two"}));
}

// Home in an empty edit is silent; with "xy" it speaks "x", and End then plays a click and a beep.
TEST_F(InputDialogTest, HomeSpeaksTheFirstCharacterAndEndBeeps) {
    Edit("", 0);
    Key(Qt::Key_Home);
    EXPECT_EQ(Said(), Lines{});
    form->setEditText("xy");
    Key(Qt::Key_Home);
    EXPECT_EQ(Said(), (Lines{"key x"}));
    Key(Qt::Key_End);
    EXPECT_EQ(Sounds(), (Lines{"click2", "beep"}));
}

TEST_F(InputDialogTest, AltUpReadsTheWholeText) {
    Edit("", 0);
    Key(Qt::Key_Up, Qt::AltModifier);
    form->setEditText("a b");
    Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Said(), (Lines{"empty line", "a b"}));
}

// In both keyboard modes, Up and Down each clear pendingKey; Alt+Up leaves it alone.
TEST_F(InputDialogTest, UpAndDownOpenTheVirtualScreenInEitherMode) {
    Edit("ab", 1);
    for (bool braille : {false, true}) {
        brailleKeys = braille;
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
            pendingKey = "x";  // the virtual screen empties it when it opens
            Key(key);
            EXPECT_EQ(pendingKey, "") << braille;
        }
    }
    pendingKey = "x";
    Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(pendingKey, "x");
}

// Works in its own temporary folder, because ram.dat is written to the current directory. Both the
// Alt+F4 path and the Exit program button must throw ProcessEnded, which lets the test go on and
// check that the file holds kMemorySize bytes. The old directory is restored before the folder is
// removed.
TEST_F(InputDialogTest, AltF4SavesTheMemoryImageAndEndsTheProcess) {
    const auto folder = std::filesystem::temp_directory_path() / "input-dialog-test";
    std::filesystem::create_directories(folder);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::filesystem::remove("ram.dat");
    memoryImage.fill(7);
    EXPECT_THROW(form->inputeditKeyDown(115, Qt::AltModifier), ProcessEnded);
    EXPECT_EQ(std::filesystem::file_size("ram.dat"), kMemorySize);
    std::filesystem::remove("ram.dat");
    EXPECT_THROW(form->exitprogrambtnClick(), ProcessEnded);
    EXPECT_EQ(std::filesystem::file_size("ram.dat"), kMemorySize);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

// An error inside a key handler ends that handler and is shown in the error box; the edit
// box still types the key, and the dialog carries on.
TEST_F(InputDialogTest, AnErrorInAKeyHandlerGoesToTheErrorBox) {
    Edit("a", 1);
    // Makes the engine's TextData call fail, so echoing the next key raises the speech error.
    speech.failures()["TextData"] = E_FAIL;
    Key(Qt::Key_B);
    EXPECT_EQ(Text(), "ab");
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_NE(errorBoxes[0].find("Speech engine error"), std::string::npos) << errorBoxes[0];
    // Cleared so that TearDown, which requires an empty list, still passes.
    errorBoxes.clear();
    speech.failures().clear();
    Key(Qt::Key_C);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Said(), (Lines{"key c"}));
}

// Alt with a letter is a menu key: it types nothing and echoes nothing.
TEST_F(InputDialogTest, AltWithALetterTypesNothing) {
    Edit("ab", 2);
    Key(Qt::Key_Q, Qt::AltModifier);
    Key(Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(Said(), Lines{});
    Key(Qt::Key_Q);
    EXPECT_EQ(Text(), "abq");
}

// A letter composed with a dead key comes as text from the input method, followed by the
// release of its letter key: it behaves as that key would.
TEST_F(InputDialogTest, ComposedLettersStopSpeechAreEchoedAndTyped) {
    // Echo names for the two composed letters, so that their echo can be recognised in the log.
    echoKeys[0xEF] = {0xEF, "d caron"};
    echoKeys[0xD4] = {0xD4, "capital o circumflex"};
    Edit("a", 1);
    // Starts a long utterance so that the test can see the composed letter cut it, through a
    // single AudioReset.
    Speak("a long text");
    forget();
    CommitText(form->inputedit, "ď");
    EXPECT_EQ(speech.calls("AudioReset").size(), 1u);  // the speech is cut
    Release(Qt::Key_D);
    CommitText(form->inputedit, "Ô");
    Release(Qt::Key_O);
    EXPECT_EQ(Text(), "aďÔ");
    EXPECT_EQ(Said(), (Lines{"d caron", "capital o circumflex"}));
    EXPECT_EQ(form->caretPosition(), 3);
}

// A held key repeats its press (and the preview of a chord); its key-up steps run once, at
// the real release.
TEST_F(InputDialogTest, AHeldKeyRepeatsItsKeyDownOnly) {
    // Right is pressed and then repeated twice, moving the caret from 0 to 3; only "key d" stays
    // in the log.
    Edit("abcd", 0);
    HoldKey(form->inputedit, Qt::Key_Right, "", 2, [] {});
    EXPECT_EQ(form->caretPosition(), 3);
    EXPECT_EQ(Said(), (Lines{"key d"}));

    Edit("", 0);
    brailleKeys = true;
    Press(Qt::Key_F);
    int previews = 0;
    // D is held with dot 1 already down: its press and each of the three repeats preview "b", and
    // nothing is inserted until F is released.
    HoldKey(form->inputedit, Qt::Key_D, "d", 3, [&] {
        ++previews;
        EXPECT_EQ(Text(), "") << "committed while held, repeat " << previews;
    });
    Release(Qt::Key_F);
    EXPECT_EQ(Text(), "b");
    EXPECT_EQ(Said(), (Lines{"key a", "key b", "key b", "key b", "key b"}));  // F, then D and each repeat
}

// ---- braille ----

TEST_F(InputDialogTest, BrailleCellIsPreviewedWhileHeldAndInsertedAtRelease) {
    // Pressing a dot key only previews the cell; the release inserts it and speaks nothing more.
    Edit("", 0);
    brailleKeys = true;
    Press(Qt::Key_F);
    EXPECT_EQ(Said(), (Lines{"key a"}));
    EXPECT_EQ(Text(), "");
    Release(Qt::Key_F);
    EXPECT_EQ(Text(), "a");
    EXPECT_EQ(Said(), (Lines{"key a"}));
}

// One release order for a two-key chord; name labels the test instance.
struct ChordOrder {
    const char* name;
    std::vector<Qt::Key> releases;
};
// Lets googletest print the parameter by its name and not as raw bytes.
void PrintTo(const ChordOrder& c, std::ostream* os) { *os << c.name; }

class TwoKeyChords : public InputDialogTest, public ::testing::WithParamInterface<ChordOrder> {};

// F then D make dots 1 and 2, which is "b"; the chord commits at the first release in either
// order, and the second release adds nothing.
TEST_P(TwoKeyChords, CommitAtTheFirstRelease) {
    Edit("", 0);
    brailleKeys = true;
    Press(Qt::Key_F);
    Press(Qt::Key_D);
    EXPECT_EQ(Said(), (Lines{"key a", "key b"}));
    Release(GetParam().releases[0]);
    EXPECT_EQ(Text(), "b");
    Release(GetParam().releases[1]);
    EXPECT_EQ(Text(), "b");
}

// The generator names each instance after its ChordOrder, for example
// Releases/TwoKeyChords.CommitAtTheFirstRelease/LastPressedFirst.
INSTANTIATE_TEST_SUITE_P(Releases, TwoKeyChords,
                         ::testing::Values(ChordOrder{"FirstPressedFirst", {Qt::Key_F, Qt::Key_D}},
                                           ChordOrder{"LastPressedFirst", {Qt::Key_D, Qt::Key_F}}),
                         [](const auto& info) { return std::string(info.param.name); });

// L alone is dot 6, the #cap prefix, which is stored in savedPrefix. The next F reads dot 1 from
// [#cap] and gives "A"; the prefix is then spent, so the second F gives "a".
TEST_F(InputDialogTest, CapitalSignAppliesToTheNextCellOnly) {
    Edit("", 0);
    brailleKeys = true;
    Key(Qt::Key_L);  // dot 6
    EXPECT_EQ(savedPrefix, "#cap");
    Key(Qt::Key_F);
    Key(Qt::Key_F);
    EXPECT_EQ(Text(), "Aa");
    EXPECT_EQ(Said(), (Lines{"key A", "key a"}));
}

// Previews follow the growing chord: F gives dots 1, then 14 and 145 match nothing and stay
// silent, then 1456 matches "ch". Releasing J commits "ch" at position 1, so the caret ends at 3,
// after both characters.
TEST_F(InputDialogTest, TwoCharacterCellInsertedInTheMiddleLeavesTheCaretAfterIt) {
    Edit("xy", 1);
    brailleKeys = true;
    for (Qt::Key key : {Qt::Key_F, Qt::Key_J, Qt::Key_K, Qt::Key_L}) Press(key);
    EXPECT_EQ(Said(), (Lines{"key a", "key c"}));  // "14" and "145" are no cells; "ch" says its first character
    Release(Qt::Key_J);
    for (Qt::Key key : {Qt::Key_F, Qt::Key_K, Qt::Key_L}) Release(key);
    EXPECT_EQ(Text(), "xchy");
    EXPECT_EQ(form->caretPosition(), 3);
}

// In braille mode "q" and "7" are neither typed nor echoed, because they are not dot keys; Space
// and Backspace still edit the text.
TEST_F(InputDialogTest, BrailleModeTypesNoOtherKeysButStillEdits) {
    Edit("ab", 2);
    brailleKeys = true;
    QTest::keyClicks(form->inputedit, "q7");
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(Said(), Lines{});  // no echo on key down, and no cell
    Key(Qt::Key_Space);
    EXPECT_EQ(Text(), "ab ");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), "ab");
}

// Text committed by the input method is dropped in braille mode, and nothing is spoken for it.
TEST_F(InputDialogTest, BrailleModeRefusesComposedLetters) {
    Edit("ab", 2);
    brailleKeys = true;
    CommitText(form->inputedit, "ô");
    Release(Qt::Key_O);
    CommitText(form->inputedit, "ä");
    Release(Qt::Key_A);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(Said(), Lines{});
}

// Dot 6 sets the capital prefix, Right moves the caret, and the prefix still turns the next dot 1
// into "A".
TEST_F(InputDialogTest, CommittedPrefixSurvivesKeysWithoutDots) {
    Edit("", 0);
    brailleKeys = true;
    Key(Qt::Key_L);
    Key(Qt::Key_Right);  // no dot key: the main window would drop the prefix, the dialog does not
    Key(Qt::Key_F);
    EXPECT_EQ(Text(), "A");
}

}  // namespace
