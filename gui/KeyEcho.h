#pragma once
// The key echo of the program's edit controls (the input dialog's edit box, the editor, the
// talking question): every key first silences speech and is named, Backspace and Delete
// speak the character they remove with a click, and with the braille keyboard on, dot-key
// chords are spoken as they are held and inserted when let go. Keys come through the same
// road in all of them (TrackKeyEvent, the ordered delivery, RunGuarded), so keys typed while
// an echo speaks keep their order.

#include <QtCore/qnamespace.h>
#include <functional>
#include <string>

class QKeyEvent;

// Key-down in an edit control holding `text` (Windows-1250) with the caret at `caret`.
void EchoKeyDown(int key, const std::string& text, int caret);
// The character a key types, under the braille keyboard the preview of the chord held so
// far; false when the character must not reach the control (a dot key types nothing).
bool EchoKeyPress(char character);
// A key let go: under the braille keyboard the cell of the chord to insert, else nothing.
std::string BrailleCellReleased();

// What one echoing edit control does with its keys.
struct EchoKeyHandlers {
    // Key-down, before the control's own action; true when it took the key (the control
    // never sees it).
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> keyDown;
    // The character the key types; false cancels it.
    std::function<bool(char character)> keyPress;
    // Key-up, after the control has moved the caret for the key.
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> keyUp;
    // Keys that belong to the window (Enter and Tab in a dialog): no handler runs for them.
    std::function<bool(int key)> windowKey;
};

// Key-up in a one-line edit control: Left and Right speak the character reached (Ctrl the
// word), Home the first character; the ends are marked by a click and a beep, `atEdge`
// remembering that the caret has been reported at one.
void EchoCaretKeyUp(int key, bool ctrl, const std::string& text, int caret, bool& atEdge);

// Routes one key event (already tracked with TrackKeyEvent) of an echoing edit control to
// its handlers; true when the event must not reach the control.
bool RouteEchoKey(QKeyEvent* event, const EchoKeyHandlers& handlers);
