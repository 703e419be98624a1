/*
 * Queues posted calls under a mutex and asks Qt once per post to run `runNext`, which pops one
 * call and runs it.
 */
#include "platform/PostedCalls.h"

#include <utility>

PostedCalls::~PostedCalls() {
    for (const auto& notice : destroyNotices_) notice();
}

void PostedCalls::whenDestroyed(std::function<void()> notice) { destroyNotices_.push_back(std::move(notice)); }

void PostedCalls::post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    // Each post queues exactly one `runNext`, so each invocation takes one call, in posting order.
    QMetaObject::invokeMethod(this, "runNext", Qt::QueuedConnection);
}

void PostedCalls::runNext() {
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    // Runs outside the lock, so a call may post again without deadlocking on the non-recursive
    // mutex.
    call();
}
