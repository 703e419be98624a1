#pragma once
// A speech port that records, as UTF-8, everything PRINT hands to the speech, in order.

#include <string>
#include <vector>

#include "runtime/Host.h"
#include "runtime/cp1250.h"

struct SpokenTexts : SpeechPort {
    std::vector<std::string> texts;
    void speakWait(const std::string& text) override { texts.push_back(Cp1250ToUtf8(text)); }
};
