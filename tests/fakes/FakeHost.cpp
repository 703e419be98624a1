/*
 * Behaviour of the fake host's ports. The screen joins and trims its lines, and the wave bank logs
 * each call made on a named wave. The input dialog replays scripted answers in order. The pump
 * delivers queued events and, inside a wait, falls back to idle handlers, throwing WaitWouldBlock
 * when nothing can progress. FakeHost installs all the fakes into runtimeHost and adds the idle
 * handler that ends a SOUND wait once the timer is enabled.
 */
#include "tests/fakes/FakeHost.h"

#include "runtime/KvError.h"
#include "runtime/SharedFlags.h"
#include "runtime/Sounds.h"
#include "speech/SpeechOutput.h"

std::string FakeScreen::text() const {
    std::string out;
    // Every line ends with CRLF, including the last one, and an empty screen gives an empty
    // string.
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

std::string FakeScreen::trimmed(int index) const {
    std::string s = lines.at(index);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Drains the whole queue, including events that other events add while it runs.
void FakePump::processMessages() {
    ++passes;
    while (!events.empty()) {
        auto event = std::move(events.front());
        events.pop_front();
        event();
    }
}

// Records the limit and delivers at most one event. It never sleeps, so an empty queue returns at
// once.
void FakePump::waitForEvent(int maxWait_ms) {
    eventWaits_ms.push_back(maxWait_ms);
    if (events.empty()) return;
    auto event = std::move(events.front());
    events.pop_front();
    event();
}

// Queued events take precedence over idle handlers. Handlers are tried in order and the first to
// make progress ends the round. If none does while the flag is still set, the wait throws instead
// of hanging.
void FakePump::waitWhile(const bool& flag) {
    processMessages();
    while (flag) {
        ++passes;
        if (!events.empty()) {
            auto event = std::move(events.front());
            events.pop_front();
            event();
            continue;
        }
        bool progressed = false;
        for (auto& handler : idleHandlers) {
            if (handler()) {
                progressed = true;
                break;
            }
        }
        if (!progressed) throw WaitWouldBlock();
    }
}

struct FakeWaveBank::Item : WaveItem {
    std::string name;
    std::vector<std::string>* log;
    void setLooped(bool looped) override { log->push_back(name + " looped " + (looped ? "1" : "0")); }
    void setFrequency(int rate_hz) override { log->push_back(name + " rate " + std::to_string(rate_hz)); }
    void setVolume(int volume) override { log->push_back(name + " volume " + std::to_string(volume)); }
    void play(bool wait) override { log->push_back(name + (wait ? " play wait" : " play")); }
    void stop() override { log->push_back(name + " stop"); }
};

FakeWaveBank::FakeWaveBank() {
    for (int channel = 1; channel <= 2; ++channel)
        for (int set = 0; set <= 9; ++set) names.push_back("snd" + std::to_string(channel) + std::to_string(set));
    names.push_back("beep");
    for (int n : {2, 6, 16, 19}) names.push_back("click" + std::to_string(n));
}

FakeWaveBank::~FakeWaveBank() {
    for (Item* item : items_) delete item;
}

// An item is made on first use, only for a name the bank holds, and is reused after that. Any
// other name throws KvError.
WaveItem& FakeWaveBank::find(const std::string& name) {
    for (Item* item : items_)
        if (item->name == name) return *item;
    for (const auto& known : names) {
        if (known == name) {
            auto* item = new Item;
            item->name = name;
            item->log = &log;
            items_.push_back(item);
            return *item;
        }
    }
    throw KvError("Wave '" + name + "' not found");
}

int FakeInputDialog::showModal() {
    ++shown;
    // Running out of answers fails the test instead of blocking on a dialog nobody answers.
    if (answers.empty()) throw std::runtime_error("no scripted answer for the input dialog");
    Answer answer = answers.front();
    answers.pop_front();
    edit = answer.text;
    return answer.result;
}

FakeHost::FakeHost() {
    for (int i = 0; i < 24; ++i) screen.lines.emplace_back();
    // The SOUND wait ends when its timer fires.
    pump.idleHandlers.push_back([this] {
        if (!timer.enabled) return false;
        timer.enabled = false;  // even when a test has put another timer in runtimeHost
        EndSoundWait();
        return true;
    });
    runtimeHost = RuntimeHost{&screen, &pump, &timer, &waves, &inputDialog, &clock, &shell, &speechOutputPort};
}

FakeHost::~FakeHost() { runtimeHost = RuntimeHost{}; }
