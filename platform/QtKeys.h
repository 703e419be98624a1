#pragma once
// Qt key events seen as the windows' keyboard functions see keys: Windows virtual-key
// codes, the key-down table behind GetKeyState (platform/KeyTable.h) kept with Windows
// auto-repeat semantics, and the text that the key being handled produces.
//
// Every window that reads keys calls TrackKeyEvent on each key event it receives, before
// its own handling, and ignores the releases that IsRealKeyRelease rejects.

#include <string>

class QKeyEvent;

// The virtual-key code of the event's key, judged from the Qt key (key events made by
// QTest carry no native codes); 0 for a key that has none. Keys that produce a character
// but have no code of their own get 223, so that they count as character keys.
int VirtualKeyFromQt(const QKeyEvent* e);
int VirtualKeyFromQtKey(int qtKey, bool keypad);

// Feeds the key-down table: a press marks its key down and remembers its text for
// KeyToChar, a real release marks it up. The auto-repeat release that X11 sends before
// each repeated press is dropped, so a held key stays down and repeats as key-downs, as
// on Windows. Shift, Ctrl and Alt also follow the event's modifier state, because a menu
// short-cut can take a key-down that the window then never sees.
void TrackKeyEvent(const QKeyEvent* e);

// False for the auto-repeat releases that a window must not treat as a key-up.
bool IsRealKeyRelease(const QKeyEvent* e);

// Alt with a character key (without Ctrl, which with Alt is AltGr on Windows) is a menu
// key: it types nothing, whatever text the window system gives it.
bool IsMenuKey(const QKeyEvent* e);

// The Windows-1250 text of the event (at most two bytes); empty for a key that types no
// character, a menu key, or a character the code page lacks.
std::string KeyEventText(const QKeyEvent* e);

// The Qt key of the key that types `character` alone or as the base of a composed letter:
// a letter composed from a dead key and a letter (ď, ô, Ä) counts as that letter's key,
// as on Windows, where the letter key goes down after the dead key. Other characters get
// the code Qt gives a key of that character.
int QtKeyOfCharacter(char32_t character);

// The text that the key produces, in Windows-1250, at most two bytes: the text of that
// key's last tracked press, empty when none. Key code 191 always gives the empty text (on
// the Czech and Slovak layouts it is the dead accent key, which is not looked up).
std::string KeyToChar(int virtualKey);
