#pragma once
// Key input as the X11 window system gives it and QTest does not: text committed by the
// input method (a letter composed with a dead key, whose letter key press never arrives, only
// its release), and a held key's auto-repeat (release and press pairs with the repeat flag).

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

// The input method commits `utf8` to `widget`, through the application as X11 delivers it;
// then the event loop turns once, as it does before the next key comes from the window
// system, and the letters' presses go out.
inline void CommitText(QWidget* widget, const char* utf8) {
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(utf8));
    QCoreApplication::sendEvent(widget, &commit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// A key held down long enough to repeat `repeats` times, then let go: its first press, a
// repeat release and a repeat press per repeat, and its real release.
template <typename WhileHeld>
void HoldKey(QWidget* widget, Qt::Key key, const QString& text, int repeats, WhileHeld whileHeld) {
    auto send = [&](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
        QCoreApplication::sendEvent(widget, &event);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < repeats; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
        whileHeld();
    }
    send(QEvent::KeyRelease, false);
}
