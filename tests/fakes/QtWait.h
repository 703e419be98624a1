#pragma once
// Waiting on the real Qt event loop in tests of the back ends, whose notifications arrive
// as posted events.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

// Runs the event loop, blocking between events, until `done` holds or 30 s have passed.
template <typename Done>
bool PumpUntil(Done done) {
    bool expired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { expired = true; });
    guard.start(30000);
    while (!done() && !expired) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}
