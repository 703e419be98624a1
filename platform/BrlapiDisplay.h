#pragma once
// The braille display through BRLTTY's BrlAPI. It connects when a BRLTTY answers (and tries
// again every few seconds while none does or after one went away), holds the display while
// the program's window has the focus and braille output is on, writes the line it is given
// in the interface language's computer braille, pans across it with the display's own keys,
// and hands the other keys on as BrailleCommands. Without BRLTTY, a display or the right to
// use it, it does nothing and says nothing. Everything runs on the user-interface thread.

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/BrailleCells.h"
#include "runtime/Host.h"

class QSocketNotifier;
struct brlapi_handle_t;
class QTimer;

class BrlapiDisplay : public QObject, public BraillePort {
    Q_OBJECT
public:
    BrlapiDisplay();
    ~BrlapiDisplay() override;

    void showLine(const std::string& text, int caret) override;
    void setEnabled(bool enabled) override;
    // Whether the program's window has the focus: the display is held only while it has.
    void setFocused(bool focused);
    void setCommandHandler(std::function<void(const BrailleCommand&)> handler) { handler_ = std::move(handler); }

    bool connected() const { return handle_ != nullptr; }
    // Drops a connection that failed; the next try comes a few seconds later.
    void connectionLost();
    // The first cell shown: a multiple of the display's width.
    int panOffset() const { return pan_; }

private:
    void tryConnect();
    void disconnect();
    void scheduleRetry();
    void updateClaim();
    void render();
    void readKeys();
    void handleKey(unsigned long long code);
    void pan(int direction);
    const CellTable& cells();

    brlapi_handle_t* handle_ = nullptr;  // null while not connected
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> retry_;
    std::function<void(const BrailleCommand&)> handler_;
    bool enabled_ = false, focused_ = false, claimed_ = false;
    int width_ = 0;
    std::string text_;
    int caret_ = -1;
    int pan_ = 0;
    int cellsLanguage_ = 0;  // the language base `cells_` was read for, 0 for none
    CellTable cells_{};
};
