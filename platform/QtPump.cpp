#include "platform/QtPump.h"

#include <QCoreApplication>
#include <QEventLoop>

void QtPump::processMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPump::waitWhile(const bool& flag) {
    processMessages();
    // Blocks until the next event instead of spinning; the flag is read after every event.
    while (flag) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
