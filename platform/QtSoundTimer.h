#pragma once
// The main window's `Timer` as the runtime's SoundTimer: a repeating timer that, like the
// original's, does not run with an interval of 0 and starts its period afresh when enabled
// or when its interval changes while it runs. It keeps time to a fraction of a millisecond,
// since it measures the length of every SOUND: a Qt timer wakes the event loop shortly
// before the tick is due and the last moment is slept out.

#include <QTimer>
#include <chrono>
#include <functional>

#include "runtime/Host.h"

class QtSoundTimer : public SoundTimer {
public:
    QtSoundTimer();
    QtSoundTimer(const QtSoundTimer&) = delete;
    QtSoundTimer& operator=(const QtSoundTimer&) = delete;

    void setInterval(int interval_ms) override;
    void setEnabled(bool enabled) override;
    int interval() const { return interval_ms_; }
    bool enabled() const { return enabled_; }

    // Runs on every tick (the main window's TimerTimer).
    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

private:
    using Clock = std::chrono::steady_clock;
    void Restart();
    void Arm();
    void Wake();

    QTimer wake_;  // single shot, due a little before the tick
    std::function<void()> handler_;
    int interval_ms_ = 1000;
    bool enabled_ = false;
    Clock::time_point due_;
};
