#pragma once
// Keys typed ahead at a human pace on the real event loop. Each stroke's press and release
// are posted on timers before anything runs, so they arrive while earlier keys are still
// being handled and spoken, as a user's keys do; a stroke goes to the widget that has the
// focus when it arrives (or to `fallback` when none has).

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "tests/fakes/Joined.h"

struct Stroke {
    Qt::Key key = Qt::Key_unknown;
    char text = 0;  // a printable ASCII character, typed as QTest types it
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

inline Stroke KeyStroke(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return {key, 0, modifiers}; }

inline std::vector<Stroke> TextStrokes(const std::string& ascii) {
    std::vector<Stroke> strokes;
    for (char c : ascii) strokes.push_back({Qt::Key_unknown, c, Qt::NoModifier});
    return strokes;
}

// Posts the strokes: stroke i goes down at start_ms + i * every_ms and up hold_ms later.
// Returns the moment the last key comes up.
inline int TypeAhead(QWidget* fallback, const std::vector<Stroke>& strokes, int start_ms = 50, int every_ms = 100,
                     int hold_ms = 40) {
    QPointer<QWidget> fallbackWidget = fallback;
    auto target = [fallbackWidget]() -> QWidget* {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : fallbackWidget.data();
    };
    int at_ms = start_ms;
    for (const Stroke& stroke : strokes) {
        QTimer::singleShot(at_ms, [stroke, target] {
            if (QWidget* widget = target()) {
                if (stroke.text)
                    QTest::keyPress(widget, stroke.text, stroke.modifiers);
                else
                    QTest::keyPress(widget, stroke.key, stroke.modifiers);
            }
        });
        QTimer::singleShot(at_ms + hold_ms, [stroke, target] {
            if (QWidget* widget = target()) {
                if (stroke.text)
                    QTest::keyRelease(widget, stroke.text, stroke.modifiers);
                else
                    QTest::keyRelease(widget, stroke.key, stroke.modifiers);
            }
        });
        at_ms += every_ms;
    }
    return at_ms - every_ms + hold_ms;
}
