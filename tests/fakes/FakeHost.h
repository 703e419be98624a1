#pragma once
// Fakes of the runtime's ports that record what they were asked to do. `FakeHost` installs
// them all into `runtimeHost`; a test drives waits through the pump's event queue and its
// idle handlers (the timer fires when nothing else is pending).

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/Host.h"

class FakeScreen : public ScreenMemo {
public:
    std::vector<std::string> lines;
    int lineCount() const override { return static_cast<int>(lines.size()); }
    std::string line(int index) const override { return lines.at(index); }
    void setLine(int index, const std::string& text) override { lines.at(index) = text; }
    void deleteFirstLine() override { lines.erase(lines.begin()); }
    void appendLine(const std::string& text) override { lines.push_back(text); }
    void clear() override { lines.clear(); }
    std::string text() const override;
    // Line i with its trailing blanks removed, for readable expectations.
    std::string trimmed(int index) const;
};

// Thrown by a wait that nothing could ever end.
struct WaitWouldBlock : std::runtime_error {
    WaitWouldBlock() : std::runtime_error("wait would block forever") {}
};

class FakePump : public MessagePump {
public:
    // Events that the next passes deliver, one event per pass position, in order.
    std::deque<std::function<void()>> events;
    // Tried in order when no event is queued during a wait; each returns whether it did
    // something (delivered a notification, fired the timer...).
    std::vector<std::function<bool()>> idleHandlers;
    int passes = 0;
    std::vector<int> eventWaits_ms;  // the limit of every waitForEvent
    void processMessages() override;
    void waitWhile(const bool& flag) override;
    // Delivers the next queued event, if any, as one arriving during the wait.
    void waitForEvent(int maxWait_ms) override;
};

class FakeTimer : public SoundTimer {
public:
    int interval_ms = 1000;
    bool enabled = false;
    std::vector<int> startedIntervals;  // interval at each enabling
    void setInterval(int value) override { interval_ms = value; }
    void setEnabled(bool value) override {
        if (value && !enabled) startedIntervals.push_back(interval_ms);
        enabled = value;
    }
};

// What the fake wave bank was asked to do, one line per call: "snd10 rate 12800",
// "snd10 looped 1", "snd10 volume 0", "snd10 play", "beep play wait", "snd10 stop".
class FakeWaveBank : public WaveBank {
public:
    std::vector<std::string> names;  // the waves the bank holds
    std::vector<std::string> log;
    WaveItem& find(const std::string& name) override;
    FakeWaveBank();
    ~FakeWaveBank() override;

private:
    struct Item;
    std::vector<Item*> items_;
};

class FakeInputDialog : public InputDialogPort {
public:
    struct Answer {
        std::string text;
        int result = 1;
    };
    std::deque<Answer> answers;
    std::string edit;
    int shown = 0;
    bool editActive = false;
    void setEditText(const std::string& text) override { edit = text; }
    std::string editText() const override { return edit; }
    void activateEdit() override { editActive = true; }
    int showModal() override;
};

class FakeClock : public Clock {
public:
    LocalTime now{10, 30, 0};
    std::vector<int> sleeps;
    uint32_t seed = 12345;
    LocalTime localTime() override { return now; }
    void sleep(int duration_ms) override { sleeps.push_back(duration_ms); }
    uint32_t seedFromClock() override { return seed; }
};

// Thrown by FakeShell::endProcess. Not a std::exception, so the handlers' error guards,
// which show errors in the error box, let it pass like the real end of the process.
struct ProcessEnded {};

class FakeShell : public Shell {
public:
    std::vector<std::string> messages;
    void showMessage(const std::string& text) override { messages.push_back(text); }
    [[noreturn]] void endProcess() override { throw ProcessEnded(); }
};

// All fakes, installed into runtimeHost for the lifetime of the object; the screen starts
// with 24 empty lines, and the timer fires (ending a SOUND wait) when the pump is idle.
struct FakeHost {
    FakeScreen screen;
    FakePump pump;
    FakeTimer timer;
    FakeWaveBank waves;
    FakeInputDialog inputDialog;
    FakeClock clock;
    FakeShell shell;
    FakeHost();
    ~FakeHost();
};
