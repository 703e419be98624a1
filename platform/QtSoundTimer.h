#pragma once
// The main window's `Timer` as the runtime's SoundTimer: a repeating timer that, like the
// original's, does not run with an interval of 0 and starts its period afresh when enabled
// or when its interval changes while it runs. It keeps time to a fraction of a millisecond,
// since it measures the length of every SOUND: each tick is a kernel timer (timerfd) due at
// the exact moment, which wakes the event loop once, when it is due.

#include <QSocketNotifier>
#include <chrono>
#include <functional>
#include <memory>

#include "runtime/Host.h"

class QtSoundTimer : public SoundTimer {
public:
    QtSoundTimer();
    ~QtSoundTimer() override;
    QtSoundTimer(const QtSoundTimer&) = delete;
    QtSoundTimer& operator=(const QtSoundTimer&) = delete;

    void setInterval(int interval_ms) override;
    void setEnabled(bool enabled) override;
    int interval() const { return interval_ms_; }
    bool enabled() const { return enabled_; }

    // Runs on every tick (the main window's TimerTimer).
    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

private:
    using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as the kernel timer's
    void Restart();
    void Arm(Clock::time_point due);
    void Tick();

    int fd_ = -1;  // the timerfd
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> handler_;
    int interval_ms_ = 1000;
    bool enabled_ = false;
    Clock::time_point due_;
};
