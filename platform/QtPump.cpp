#include "platform/QtPump.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/QtKeyOrder.h"

void QtPump::processMessages() {
    EventWaitScope wait;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPump::waitWhile(const bool& flag) {
    EventWaitScope wait;
    processMessages();
    // Blocks until the next event instead of spinning; the flag is read after every event.
    while (flag) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
