#pragma once
// Message boxes and the end of the process for the real program.

#include "runtime/Host.h"

class QtShell : public Shell {
public:
    void showMessage(const std::string& text) override;
    [[noreturn]] void endProcess() override;
};
