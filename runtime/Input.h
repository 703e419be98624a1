#pragma once
// INPUT and key reading as the BASIC program sees them: the answers come through the input
// dialog, single keys from the main window. User-interface thread only.

#include <cstdint>
#include <string>

extern std::string pendingInput;  // the unread rest of the last INPUT line
extern std::string pendingKey;    // the one-key buffer for InKey
extern std::string keyChar;       // the character of the key going down in the main window

void InKey(std::string& variable);
void InputItem(std::string& variable, uint8_t mode);
// One line typed into the input dialog, without blanks and control characters around it;
// false when the dialog was closed without OK.
bool InputLine(std::string& line);
