#pragma once
// The event loop of the user-interface thread as the runtime's MessagePump.

#include "runtime/Host.h"

class QtPump : public MessagePump {
public:
    void processMessages() override;
    void waitWhile(const bool& flag) override;
    void waitForEvent(int maxWait_ms) override;
};
