#pragma once
// The runtime's ports for the fuzzers: a 24-line screen in memory, an event loop with no
// events, and a clock that stands still. A wait that nothing could end aborts the run.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/Host.h"
#include "runtime/Screen.h"

class MemoryScreen : public ScreenMemo {
public:
    std::vector<std::string> lines = std::vector<std::string>(kScreenLines);
    int lineCount() const override { return static_cast<int>(lines.size()); }
    std::string line(int index) const override { return lines.at(static_cast<std::size_t>(index)); }
    void setLine(int index, const std::string& text) override { lines.at(static_cast<std::size_t>(index)) = text; }
    void deleteFirstLine() override { lines.erase(lines.begin()); }
    void appendLine(const std::string& text) override { lines.push_back(text); }
    void clear() override { lines.clear(); }
    std::string text() const override { return std::string(); }
};

class EventlessPump : public MessagePump {
public:
    void processMessages() override {}
    void waitForEvent(int) override {}
    void waitWhile(const bool& flag) override {
        if (flag) std::abort();  // nothing here could ever end the wait
    }
};

class StillClock : public Clock {
public:
    LocalTime localTime() override { return {9, 30, 0}; }
    void sleep(int) override {}
    uint32_t seedFromClock() override { return 7; }
};
