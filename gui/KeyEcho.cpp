/*
 * Implements the echo that the edit controls share: speech on key-down, the braille chord preview
 * on key-press, the chord's commit on release and caret reports on key-up. RouteEchoKey calls
 * these through a control's handlers in that order for each Qt key event. The braille state sits
 * in the shared chordDots, currentPrefix and savedPrefix. EchoKeyPress fills chordDots while keys
 * are held, and BrailleCellReleased turns it into text, advances savedPrefix and empties
 * chordDots. Texts are Windows-1250 strings, one byte per character, so caret positions are byte
 * indexes.
 */
#include "gui/KeyEcho.h"

#include <QKeyEvent>

#include "input/Chords.h"
#include "platform/QtKeys.h"
#include "runtime/KeyTable.h"
#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "speech/SpeechOutput.h"
#include "speech/VoiceSelection.h"

namespace {

// Passed to Click for Backspace, Delete and the ends of the text.
constexpr int kEdgeClick = 2;

std::string CharacterAt(const std::string& text, int position) {
    // A position outside the text gives an empty string rather than throwing, so callers can pass
    // caret or caret - 1 without checking. Example: CharacterAt("ab", 2) is empty.
    return position >= 0 && position < static_cast<int>(text.size()) ? text.substr(position, 1) : std::string();
}

}  // namespace

void EchoKeyDown(int key, const std::string& text, int caret) {
    StopSpeech();
    if (key == vk::Back) {
        Click(kEdgeClick);
        // Key-down comes before the control deletes anything, so text still holds the character.
        // Example: with "abc" and the caret at 1, Backspace speaks "a"; at caret 0 it beeps.
        if (caret > 0)
            SpeakKey(CharacterAt(text, caret - 1));  // the character about to be deleted
        else
            Beep();
    } else if (key == vk::Delete) {
        Click(kEdgeClick);
        if (caret < static_cast<int>(text.size()))
            SpeakKey(CharacterAt(text, caret));
        else
            Beep();
    } else if (!brailleKeys) {
        SpeakKey(KeyToChar(key));
    }
}

bool EchoKeyPress(char character) {
    if (!brailleKeys) return true;
    // The preview: the cell of the dot keys held so far, spoken from the committed prefix.
    chordDots.clear();
    // Control characters pass to the control; any other character is cancelled, so a dot key types
    // nothing by itself.
    const bool keep = static_cast<unsigned char>(character) < 32;  // Backspace and the like still edit
    chordDots = ReadChord();
    // The preview converts from a copy of the committed prefix and never writes it back; only
    // BrailleCellReleased advances savedPrefix.
    currentPrefix = savedPrefix;
    const std::string cell = ChordToText(chordDots);
    // Only the first character of the cell is spoken.
    if (!cell.empty()) SpeakKey(cell.substr(0, 1));
    return keep;
}

std::string BrailleCellReleased() {
    if (!brailleKeys) return {};
    // The commit: the first release of a chord inserts its cell.
    currentPrefix = savedPrefix;
    const std::string cell = ChordToText(chordDots);
    // Whatever ChordToText left in currentPrefix becomes the committed prefix. Clearing chordDots
    // makes the releases of the chord's other keys return an empty cell.
    savedPrefix = currentPrefix;
    chordDots.clear();
    return cell;
}

void EchoCaretKeyUp(int key, bool ctrl, const std::string& text, int caret, bool& atEdge) {
    const int length = static_cast<int>(text.size());
    auto readWord = [&] {
        const std::string word = WordAt(text, static_cast<std::size_t>(caret));
        if (!word.empty()) SpeakWait(word);
    };
    switch (key) {
        case vk::Left:
            // Left on empty text only marks the edge. At caret 0, the first Left sets atEdge
            // silently and each further Left beeps; a move that leaves the caret above 0 clears
            // it. Example: from caret 1, Left lands on 0 and sets atEdge, and the next Left beeps.
            if (text.empty())
                atEdge = true;
            else if (ctrl)
                readWord();
            else
                SpeakKey(CharacterAt(text, caret));
            if (caret > 0)
                atEdge = false;
            else if (!atEdge)
                atEdge = true;
            else
                Beep();
            break;
        case vk::Right:
            // Past the last character the caret equals length. There the click sounds on every
            // press and the beep from the second press on. Ctrl+Right inside the text leaves
            // atEdge as it was.
            if (caret < length) {
                if (ctrl) {
                    readWord();
                } else {
                    atEdge = false;
                    SpeakKey(CharacterAt(text, caret));
                }
            } else {
                Click(kEdgeClick);
                if (atEdge)
                    Beep();
                else
                    atEdge = true;
            }
            break;
        case vk::Home: SpeakKey(CharacterAt(text, caret)); break;
        // End always lands past the last character, so it only gives the edge click and the beep.
        case vk::End:
            Click(kEdgeClick);
            Beep();
            break;
        default: break;
    }
}

bool RouteEchoKey(QKeyEvent* event, const EchoKeyHandlers& handlers) {
    const int key = VirtualKeyFromQt(event);
    if (event->type() == QEvent::KeyRelease) {
        // The control has already moved the caret for this key.
        if (IsRealKeyRelease(event) && handlers.keyUp) RunGuarded([&] { handlers.keyUp(key, event->modifiers()); });
        return false;
    }
    // Window keys skip every handler and pass on, so the dialog's default button and the focus
    // chain act on them.
    if (handlers.windowKey && handlers.windowKey(key)) return false;
    bool taken = false;
    if (handlers.keyDown) RunGuarded([&] { taken = handlers.keyDown(key, event->modifiers()); });
    if (taken) return true;
    if (IsMenuKey(event)) return true;  // Alt+letter types nothing
    const std::string character = KeyEventText(event);
    bool keep = true;
    // Only the first byte of the typed text reaches keyPress. A key that types no text, such as an
    // arrow, skips it.
    if (!character.empty() && handlers.keyPress) RunGuarded([&] { keep = handlers.keyPress(character[0]); });
    return !keep;  // a cancelled character never reaches the control
}
