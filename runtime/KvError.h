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

// Runs the body of an event handler: an error ends the body and is shown in the error box,
// and the program carries on. No error may leave a handler into the event loop.
template <typename Body>
void RunGuarded(Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    }
}
