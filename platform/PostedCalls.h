#pragma once
// Calls handed from a worker thread to the thread a `PostedCalls` object lives on (the
// user-interface thread), run there in the order they were posted. The calls wait in a queue
// of our own under a standard mutex, and Qt's event carries nothing of ours (it is made
// inside Qt, by the slot's name): what crosses threads is
// then ordered by that mutex, which the thread sanitizer can see (it cannot see inside Qt).
// Calls still queued when the object is destroyed are dropped.

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class PostedCalls : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PostedCalls() override;
    // Any thread; the object must outlive the call to post (it may die before the call runs).
    void post(std::function<void()> call);
    // Its own thread: `notice` runs first thing when the object is destroyed, while posting
    // is still safe, so that a poster can forget it (QObject::destroyed comes too late).
    void whenDestroyed(std::function<void()> notice);

private:
    Q_INVOKABLE void runNext();

    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    std::vector<std::function<void()>> destroyNotices_;
};
