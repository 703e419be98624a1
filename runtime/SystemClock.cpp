/*
 * Implements Clock with the real clock: the local hour, minute and second, a blocking pause, and a
 * 32-bit seed that mixes the clock with the random device.
 */
#include "runtime/SystemClock.h"

#include <chrono>
#include <ctime>
#include <random>
#include <thread>

LocalTime SystemClock::localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    LocalTime result;
    // If localtime_r fails, result keeps its default fields.
    if (::localtime_r(&now, &parts)) {
        result.hour = parts.tm_hour;
        result.minute = parts.tm_min;
        result.second = parts.tm_sec < 60 ? parts.tm_sec : 59;  // a leap second reads as :59
    }
    return result;
}

void SystemClock::sleep(int duration_ms) {
    if (duration_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}

uint32_t SystemClock::seedFromClock() {
    const auto ticks = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // Folds the high half of the tick count into the low half, which is all that the final cast
    // keeps.
    uint64_t seed = ticks ^ (ticks >> 32);
    try {
        std::random_device device;
        seed ^= device();
    } catch (const std::exception&) {
        // No entropy source: the clock alone seeds the generator.
    }
    return static_cast<uint32_t>(seed);
}
