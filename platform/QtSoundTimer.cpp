#include "platform/QtSoundTimer.h"

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>

QtSoundTimer::QtSoundTimer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Tick(); });
}

QtSoundTimer::~QtSoundTimer() {
    notifier_.reset();
    close(fd_);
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
// from now. Re-arming also clears a tick that is due but not yet handled.
void QtSoundTimer::Restart() {
    if (!enabled_ || interval_ms_ <= 0) {
        const itimerspec off{};
        timerfd_settime(fd_, 0, &off, nullptr);
        return;
    }
    Arm(Clock::now() + std::chrono::milliseconds(interval_ms_));
}

void QtSoundTimer::Arm(Clock::time_point due) {
    due_ = due;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    itimerspec at{};
    at.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    at.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr);
}

void QtSoundTimer::Tick() {
    uint64_t expirations = 0;
    // Nothing to read: the timer was re-armed or stopped after it had woken the loop.
    if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
    // The next tick one interval after this one (or after now, when the event loop was held
    // up for longer than an interval). Armed before the handler, which may stop the timer.
    const auto interval = std::chrono::milliseconds(interval_ms_);
    Clock::time_point next = due_ + interval;
    if (next <= Clock::now()) next = Clock::now() + interval;
    Arm(next);
    if (handler_) handler_();
}
