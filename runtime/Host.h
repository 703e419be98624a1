#pragma once
// What the runtime, the speech output and the game need of the windows and the platform,
// as small ports. The main window fills `runtimeHost` at creation; tests put fakes in it.
// Every text crossing these ports is a Windows-1250 byte string.

#include <cstdint>
#include <string>

// The 24 lines of the main window's screen memo, addressed by index.
class ScreenMemo {
public:
    virtual ~ScreenMemo() = default;
    virtual int lineCount() const = 0;
    virtual std::string line(int index) const = 0;
    virtual void setLine(int index, const std::string& text) = 0;
    virtual void deleteFirstLine() = 0;
    virtual void appendLine(const std::string& text) = 0;
    virtual void clear() = 0;
    // The whole text as the virtual screen copies it: every line followed by CR LF (so a
    // memo of 24 lines ends with a line break).
    virtual std::string text() const = 0;
};

// The event loop of the user-interface thread.
class MessagePump {
public:
    virtual ~MessagePump() = default;
    // One pass: handle every pending event, return at once when none is pending.
    virtual void processMessages() = 0;
    // One pass, then further passes while `flag` is true; a pass that finds the queue empty
    // blocks until the next event arrives, so a wait costs no processor time.
    virtual void waitWhile(const bool& flag) = 0;
    // Blocks until the next event arrives and handles it, or until maxWait_ms have passed
    // with none: a poll that finds nothing waits a little instead of spinning.
    virtual void waitForEvent(int maxWait_ms) = 0;
};

// The main window's `Timer`, which ends a SOUND wait.
class SoundTimer {
public:
    virtual ~SoundTimer() = default;
    virtual void setInterval(int interval_ms) = 0;
    virtual void setEnabled(bool enabled) = 0;
};

// One named wave of the sound bank.
class WaveItem {
public:
    virtual ~WaveItem() = default;
    virtual void setLooped(bool looped) = 0;
    // Playback rate in hertz; a rate outside 100..200000 is refused and the old one stays.
    virtual void setFrequency(int rate_hz) = 0;
    virtual void setVolume(int volume_centibels) = 0;
    // Looped: restart and keep sounding. Not looped: play once; with wait, return at its end
    // (the event loop runs meanwhile, as in a SOUND's wait).
    virtual void play(bool wait) = 0;
    virtual void stop() = 0;
};

// The named waves loaded from "sounds.dat".
class WaveBank {
public:
    virtual ~WaveBank() = default;
    // Throws KvError("Wave '<name>' not found") for a name the bank lacks.
    virtual WaveItem& find(const std::string& name) = 0;
};

// What `InputItem` needs of the input dialog.
class InputDialogPort {
public:
    virtual ~InputDialogPort() = default;
    virtual void setEditText(const std::string& text) = 0;
    virtual std::string editText() const = 0;
    virtual void activateEdit() = 0;
    // Shows the dialog modally; 1 is the OK result.
    virtual int showModal() = 0;
};

struct LocalTime {
    int hour = 0, minute = 0, second = 0;
};

// Time services: the local time of day, a blocking pause and a seed for the generator.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime localTime() = 0;
    virtual void sleep(int duration_ms) = 0;  // blocks without pumping events
    virtual uint32_t seedFromClock() = 0;
};

// Message boxes and the ends of the process.
class Shell {
public:
    virtual ~Shell() = default;
    // The plain message box with one OK button; blocks until dismissed.
    virtual void showMessage(const std::string& text) = 0;
    // Ends the process at once; never returns (a test fake throws instead).
    [[noreturn]] virtual void endProcess() = 0;
};

// The speech output, as PRINT speaks what it writes: the text is spoken and the call returns
// when it has been said (or cut short by a key).
class SpeechPort {
public:
    virtual ~SpeechPort() = default;
    virtual void speakWait(const std::string& text) = 0;
};

// What a key of the braille display asks of the window the user works in.
struct BrailleCommand {
    enum Kind {
        Route,   // a routing key: `value` is the column of the line under it
        LineUp,  // the line keys, as Up and Down
        LineDown,
        Dots,  // typed on the display's braille keyboard: dots 1-8 as bits 0-7
        Enter,
        Backspace,
    };
    Kind kind = Route;
    int value = 0;
};

// The braille display: it shows the line the user works with, one cell per character.
class BraillePort {
public:
    virtual ~BraillePort() = default;
    // `text` (Windows-1250) with the caret at column `caret` (dots 7 and 8), or none at -1.
    virtual void showLine(const std::string& text, int caret) = 0;
    // The braille output setting: off gives the display back to the rest of the desktop.
    virtual void setEnabled(bool enabled) = 0;
};

struct RuntimeHost {
    ScreenMemo* screen = nullptr;
    MessagePump* pump = nullptr;
    SoundTimer* timer = nullptr;
    WaveBank* waves = nullptr;  // null when the sound device could not be set up
    InputDialogPort* inputDialog = nullptr;
    Clock* clock = nullptr;
    Shell* shell = nullptr;
    SpeechPort* speech = nullptr;    // null: PRINT is silent
    BraillePort* braille = nullptr;  // null: no braille output
};

extern RuntimeHost runtimeHost;

// The one way the program ends itself: through the shell port, or at once when there is none.
[[noreturn]] void EndProcess();
