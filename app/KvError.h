#pragma once
// An error raised inside an event handler: it ends that handler and is shown in the
// standard error box with its message; the program then carries on.

#include <stdexcept>
#include <string>

class KvError : public std::runtime_error {
public:
    explicit KvError(const std::string& message) : std::runtime_error(message) {}
};

// Shows the message of an error raised inside a handler in the standard error box.
void ShowErrorBox(const std::string& message);
