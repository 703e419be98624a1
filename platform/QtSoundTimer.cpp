#include "platform/QtSoundTimer.h"

#include <algorithm>
#include <thread>

namespace {

// How long before a tick the event loop wakes; the event loop itself may add up to a
// millisecond, and the rest is slept out without handling events.
constexpr auto kWakeEarly = std::chrono::milliseconds(2);

}  // namespace

QtSoundTimer::QtSoundTimer() {
    wake_.setTimerType(Qt::PreciseTimer);
    wake_.setSingleShot(true);
    QObject::connect(&wake_, &QTimer::timeout, [this] { Wake(); });
}

void QtSoundTimer::setInterval(int interval_ms) {
    if (interval_ms == interval_ms_) return;
    interval_ms_ = interval_ms;
    Restart();
}

void QtSoundTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

// Running exactly when enabled with a positive interval; the first tick is one interval
// from now.
void QtSoundTimer::Restart() {
    wake_.stop();
    if (!enabled_ || interval_ms_ <= 0) return;
    due_ = Clock::now() + std::chrono::milliseconds(interval_ms_);
    Arm();
}

void QtSoundTimer::Arm() {
    const auto lead = due_ - kWakeEarly - Clock::now();
    const auto lead_ms = std::chrono::duration_cast<std::chrono::milliseconds>(lead).count();
    wake_.start(static_cast<int>(std::max<long long>(0, lead_ms)));
}

void QtSoundTimer::Wake() {
    const auto now = Clock::now();
    if (due_ - now > 2 * kWakeEarly) {  // woken far too early: wait on
        Arm();
        return;
    }
    std::this_thread::sleep_until(due_);
    // The next tick one interval after this one (or after now, when the event loop was held
    // up for longer than an interval). Armed before the handler, which may stop the timer.
    due_ += std::chrono::milliseconds(interval_ms_);
    if (due_ <= Clock::now()) due_ = Clock::now() + std::chrono::milliseconds(interval_ms_);
    Arm();
    if (handler_) handler_();
}
