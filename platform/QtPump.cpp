#include "platform/QtPump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/OpenAlDevice.h"
#include "platform/QtKeyOrder.h"

void QtPump::processMessages() {
    EventWaitScope wait;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPump::waitWhile(const bool& flag) {
    EventWaitScope wait;
    // A wait for a sound or speech to end: the output may take longer cycles meanwhile.
    struct SoundWait {
        SoundWait() { OpenAlWaitBegins(); }
        ~SoundWait() { OpenAlWaitEnds(); }
    } soundWait;
    processMessages();
    // The next key is already there (a key handler waits here, a burst of keys behind it):
    // the wait ends at once, as that key's arrival during the wait would have ended it.
    if (flag) CutWaitForHeldKey();
    // Blocks until the next event instead of spinning; the flag is read after every event.
    while (flag) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtPump::waitForEvent(int maxWait_ms) {
    EventWaitScope wait;
    // The timer's own event ends the wait when nothing else comes first.
    QTimer limit;
    limit.setTimerType(Qt::PreciseTimer);
    limit.setSingleShot(true);
    limit.start(maxWait_ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
