#pragma once
// Keys are handled in the order they arrive, each exactly once, whatever is being spoken.
//
// A key handler speaks, and speaking waits in the event loop, where the next key's events
// are delivered. Left alone, Qt would run the later key's handler and its default action
// (inserting the character, moving the caret) inside the earlier key's handler, before the
// earlier key's own default action: keys typed during an echo came out reversed. So a key
// that arrives while a key handler waits is held back: its press stops the speech at once,
// as every key-down handler does first (which ends the earlier wait), and the key is
// delivered whole once the earlier key has been handled. A modal window that a key handler
// opens (the virtual screen) takes the held keys at once, as the window that has the focus.
//
// Text that an input method commits (a letter composed with a dead key) is turned into the
// key presses it stands for, so it follows the same road.
//
// The application object routes every key event through here; the waits and the modal
// loops mark themselves with the two scopes below. Everything runs on the user-interface
// thread.
//
// A burst of keys (a held key repeating, a fast typist) must not pile up behind the echoes:
// while the next key is already held back, whatever the handler before it starts (a tone, a
// click, an echo) ends at once, so each key costs only its handling and the last one is heard
// in full.

#include <QApplication>
#include <functional>

class OrderedKeyApplication : public QApplication {
public:
    OrderedKeyApplication(int& argc, char** argv);
    // What a held-back key press does at once: stop the speech that the handler waits on.
    void setHeldKeyPressAction(std::function<void()> action);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool deliverCommit(QObject* receiver, QEvent* event);
};

// While alive, the event loop runs for a wait (speech, a SOUND, one pass of the pump).
class EventWaitScope {
public:
    EventWaitScope();
    ~EventWaitScope();
    EventWaitScope(const EventWaitScope&) = delete;
    EventWaitScope& operator=(const EventWaitScope&) = delete;
};

// While alive, a modal window's own event loop runs; keys go to that window.
class ModalLoopScope {
public:
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// Whether a key press is held back for the key handler that runs now: whatever that handler
// waits for should end at once.
bool KeyPressHeld();
// A wait that begins while a key press is already held back for its key handler: does what
// the key's arrival did (the held-key press action), so that the wait ends at once.
void CutWaitForHeldKey();

// The number of keys held back now (for tests).
int HeldKeyCount();
