#include "platform/QtKeyOrder.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/OpenAlDevice.h"
#include "platform/QtKeys.h"

namespace {

// What the user-interface thread is inside of, innermost last.
enum class Frame { KeyHandler, Wait, Modal };

struct HeldKey {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

// A key event on its way. Qt passes the same event object from the window to the focus
// widget, and from a widget that ignores it to its parent: one arrival, several receivers.
struct Delivery {
    const QEvent* event;
    bool reachedWidget;
};

std::vector<Frame> frames;
std::vector<Delivery> deliveries;
std::deque<HeldKey> heldKeys;
const QEvent* releasing = nullptr;  // the held key being delivered now
bool releaseScheduled = false;
std::function<void()> heldKeyPressAction;
// The widget that took the last press of each key (by Qt key code).
std::map<int, QPointer<QObject>> pressTargets;

bool IsKeyEvent(const QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// The innermost frames are waits, entered by a key handler.
bool KeyHandlerWaiting() {
    auto frame = frames.rbegin();
    if (frame == frames.rend() || *frame != Frame::Wait) return false;
    while (frame != frames.rend() && *frame == Frame::Wait) ++frame;
    return frame != frames.rend() && *frame == Frame::KeyHandler;
}

void ReleaseHeldKeys();

// The held keys go out from the event loop, after the event being handled now is done
// with: a key handler's own default action comes before the next key.
void ScheduleRelease() {
    if (heldKeys.empty() || releaseScheduled || !qApp) return;
    releaseScheduled = true;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            releaseScheduled = false;
            ReleaseHeldKeys();
        },
        Qt::QueuedConnection);
}

struct FrameScope {
    explicit FrameScope(Frame frame) { frames.push_back(frame); }
    ~FrameScope() {
        frames.pop_back();
        ScheduleRelease();
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};

// Where a held key goes. A release goes where its press went, so that the key-up of the key
// that opened a window stays with the window beneath. Any other key goes where a key typed
// now would: the keyboard grabber, an open popup, the modal window (which may not have the
// focus yet just after it opened), or the focus widget.
QObject* RouteOf(const HeldKey& key) {
    if (key.event->type() == QEvent::KeyRelease) {
        auto press = pressTargets.find(static_cast<const QKeyEvent*>(key.event.get())->key());
        if (press != pressTargets.end() && press->second) return press->second;
    }
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* focus = QApplication::focusWidget();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && (!focus || focus->window() != modal)) return modal->focusWidget() ? modal->focusWidget() : modal;
    if (focus) return focus;
    return key.receiver;
}

void Hold(QObject* receiver, QEvent* event) {
    heldKeys.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    event->accept();
    if (event->type() == QEvent::KeyPress && heldKeyPressAction) heldKeyPressAction();
    if (!KeyHandlerWaiting()) ScheduleRelease();
}

void ReleaseHeldKeys() {
    while (!heldKeys.empty() && !KeyHandlerWaiting()) {
        HeldKey key = std::move(heldKeys.front());
        heldKeys.pop_front();
        QObject* target = RouteOf(key);
        if (!target) continue;  // its window has gone
        struct Marker {
            const QEvent* outer = releasing;
            explicit Marker(const QEvent* event) { releasing = event; }
            ~Marker() { releasing = outer; }
        } marker(key.event.get());
        // Straight to notify, as a key from the window system arrives: sendEvent would
        // make it a synthetic key, which Qt offers to the short-cuts a second time.
        qApp->notify(target, key.event.get());
    }
}

// A key handler of ours, not a menu's key: Enter on a menu item runs a command (Start runs
// the whole program), and the keys typed meanwhile belong to it.
bool IsKeyHandlerReceiver(const QObject* receiver) {
    return receiver->isWidgetType() && !qobject_cast<const QMenu*>(receiver) &&
           !qobject_cast<const QMenuBar*>(receiver);
}

bool HasCommit(const QEvent* event) {
    return event->type() == QEvent::InputMethod &&
           !static_cast<const QInputMethodEvent*>(event)->commitString().isEmpty();
}

}  // namespace

OrderedKeyApplication::OrderedKeyApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void OrderedKeyApplication::setHeldKeyPressAction(std::function<void()> action) {
    heldKeyPressAction = std::move(action);
}

bool OrderedKeyApplication::notify(QObject* receiver, QEvent* event) {
    if (receiver && event && HasCommit(event) && receiver->isWidgetType()) return deliverCommit(receiver, event);
    if (!receiver || !event || !IsKeyEvent(event)) return QApplication::notify(receiver, event);

    auto passing = std::find_if(deliveries.begin(), deliveries.end(),
                                [event](const Delivery& delivery) { return delivery.event == event; });
    const bool arriving = passing == deliveries.end();
    // The answer to a key should sound at once: the sound output takes its short cycle.
    if (arriving && event != releasing && event->type() == QEvent::KeyPress) OpenAlKeyPressed();
    if (arriving && event != releasing && (KeyHandlerWaiting() || !heldKeys.empty())) {
        Hold(receiver, event);
        return true;
    }

    struct DeliveryScope {
        bool owner;
        explicit DeliveryScope(bool arriving, const QEvent* event) : owner(arriving) {
            if (owner) deliveries.push_back({event, false});
        }
        ~DeliveryScope() {
            if (owner) deliveries.pop_back();
        }
    } delivery(arriving, event);
    const std::size_t index = arriving ? deliveries.size() - 1 : std::size_t(passing - deliveries.begin());

    // The first widget the event reaches is the one whose handlers run for it.
    std::unique_ptr<FrameScope> handler;
    if (!deliveries[index].reachedWidget && receiver->isWidgetType()) {
        deliveries[index].reachedWidget = true;
        if (event->type() == QEvent::KeyPress) pressTargets[static_cast<QKeyEvent*>(event)->key()] = receiver;
        if (IsKeyHandlerReceiver(receiver)) handler = std::make_unique<FrameScope>(Frame::KeyHandler);
    }
    return QApplication::notify(receiver, event);
}

// A letter that an input method composes (a dead key and a letter, on the Czech and Slovak
// layouts) arrives as committed text instead of a key press: the letter key's own press
// never comes, only its release. The committed text becomes the key press it stands for,
// one per character, so that it stops speech, is echoed, is refused by the braille keyboard
// and reaches the program as a typed key does, and is held back in order like any key.
bool OrderedKeyApplication::deliverCommit(QObject* receiver, QEvent* event) {
    auto* input = static_cast<QInputMethodEvent*>(event);
    const QString commit = input->commitString();
    // The rest of the event (a pre-edit text an input method may show) goes on as it was.
    QInputMethodEvent rest(input->preeditString(), input->attributes());
    QApplication::notify(receiver, &rest);
    // The presses go out from the event loop, never from here: the input method sends its
    // commit from inside its own key handling and resets its state only when that returns.
    // A key handler that waited on speech here would let the next key (AltGr, Shift) reach
    // the input method while it still holds the composed letter, and it would commit the
    // letter a second time.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    for (const uint code : commit.toUcs4()) {
        const char32_t character = code;
        QKeyEvent press(QEvent::KeyPress, QtKeyOfCharacter(character), modifiers, QString::fromUcs4(&character, 1));
        if (KeyHandlerWaiting())
            Hold(receiver, &press);  // cuts the speech waited on, as any key arriving now
        else
            heldKeys.push_back({receiver, std::unique_ptr<QEvent>(press.clone())});
    }
    ScheduleRelease();
    input->accept();
    return true;
}

EventWaitScope::EventWaitScope() { frames.push_back(Frame::Wait); }

EventWaitScope::~EventWaitScope() {
    frames.pop_back();
    ScheduleRelease();
}

ModalLoopScope::ModalLoopScope() {
    frames.push_back(Frame::Modal);
    // Keys held back by the key handler that opens the window are the window's now.
    ScheduleRelease();
}

ModalLoopScope::~ModalLoopScope() {
    frames.pop_back();
    ScheduleRelease();
}

int HeldKeyCount() { return static_cast<int>(heldKeys.size()); }
