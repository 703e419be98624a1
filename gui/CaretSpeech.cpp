/*
 * Turns caret movement into speech. SpeakCaretMove acts only on Left, Right, Home and End. It
 * first runs EdgeTest, so that a press repeated at an end of the text clicks. It then speaks the
 * character at the caret or, with Ctrl on Left and Right, the word there.
 */
#include "gui/CaretSpeech.h"

#include "runtime/KeyTable.h"
#include "runtime/Sounds.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"
#include "speech/SpeechOutput.h"
#include "speech/VoiceSelection.h"

namespace {
constexpr int kEdgeClick = 16;
}  // namespace

void EdgeTest(bool inside, bool& atEdge) {
    if (inside) {
        atEdge = false;
    } else if (!atEdge) {
        atEdge = true;
    } else {
        // Reached only when an earlier press has already set atEdge, so the first arrival at an
        // end stays silent and each press after it clicks.
        Click(kEdgeClick);
    }
}

void SpeakLine(const std::string& line) { SpeakWait(line.empty() ? Text(kTextEmptyLine) : line); }

void SpeakCaretMove(int key, bool ctrl, bool inside, const std::string& text, int position, bool& atEdge) {
    if (key != vk::Left && key != vk::Right && key != vk::Home && key != vk::End) return;
    EdgeTest(inside, atEdge);
    if (text.empty()) return;
    if (!ctrl) {
        if (position >= 0 && position < static_cast<int>(text.size())) SpeakKey(std::string(1, text[position]));
        return;
    }
    if (key == vk::Left || key == vk::Right) {
        const std::string word = WordAt(text, static_cast<std::size_t>(position));
        if (!word.empty()) SpeakWait(word);
    }
}
