// INPUT and key reading: items of a line typed into the input dialog, and the one-key
// buffer that the main window fills for INKEY$.

#include "runtime/Input.h"

#include <string>

#include "runtime/Host.h"
#include "runtime/Screen.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"

// ---- module state ----
std::string pendingInput;
std::string pendingKey;
std::string keyChar;

namespace {

constexpr int kModalOk = 1;
constexpr int kKeyPollWait_ms = 5;

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// Removes leading and trailing blanks and control characters.
std::string Trim(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first])) ++first;
    while (last > first && IsBlankOrControl(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

void InKey(std::string& variable) {
    runtimeHost.pump->processMessages();  // key events already queued come first
    // A program polls for keys in a loop; without a key it waits a moment for one, so the
    // loop does not keep a processor busy, and a key arriving meanwhile is taken at once.
    if (pendingKey.empty()) runtimeHost.pump->waitForEvent(kKeyPollWait_ms);
    variable = pendingKey;
    pendingKey.clear();
}

void InputItem(std::string& variable, uint8_t mode) {
    if (mode == 0 || mode == 2) pendingInput.clear();

    if (pendingInput.empty()) {
        InputDialogPort& dialog = *runtimeHost.inputDialog;
        dialog.setEditText(std::string());
        dialog.activateEdit();
        if (mode != 0) PrintText(Text(kTextEnterData), 0);
        if (dialog.showModal() == kModalOk) {
            pendingInput = Trim(dialog.editText());
            if (!pendingInput.empty() && pendingInput.front() == ',') {
                // A leading comma: the first item is empty, the rest stays pending.
                variable.clear();
                pendingInput.erase(0, 1);
                return;
            }
        }
    }

    // Nothing typed, or the dialog closed without OK: the variable keeps its value.
    if (pendingInput.empty()) return;

    if (pendingInput.front() == ',') pendingInput.erase(0, 1);  // the previous separator
    pendingInput = Trim(pendingInput);

    if (!pendingInput.empty() && pendingInput.front() == '"') {
        pendingInput.erase(0, 1);
        const std::size_t close = pendingInput.find('"');
        if (close != std::string::npos) {
            variable = pendingInput.substr(0, close);
            pendingInput = Trim(pendingInput.substr(close + 1));
        } else {
            variable = pendingInput;  // an unclosed quote takes the rest of the line
            pendingInput.clear();
        }
        return;
    }

    const std::size_t comma = pendingInput.find(',');
    if (comma != std::string::npos) {
        variable = pendingInput.substr(0, comma);  // blanks before the comma stay
        pendingInput = Trim(pendingInput.substr(comma + 1));
    } else {
        variable = pendingInput;
        pendingInput.clear();
    }
}

bool InputLine(std::string& line) {
    InputDialogPort& dialog = *runtimeHost.inputDialog;
    dialog.setEditText(std::string());
    dialog.activateEdit();
    if (dialog.showModal() != kModalOk) return false;
    line = Trim(dialog.editText());
    return true;
}
