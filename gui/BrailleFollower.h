#pragma once
// What the braille display shows, kept in step with what the user works with: the focused
// control of the active window decides the line (the input dialog's edit line with its
// caret, the virtual screen's line under review, a list's selected entry, a menu's item, a
// message box's text, and otherwise the screen line printed last). The display's keys act on
// the same control: routing moves the caret, the line keys are Up and Down, and the braille
// keyboard types into the input dialog as the six dot keys do.

#include <QObject>
#include <string>

#include "runtime/Host.h"

class BrailleFollower : public QObject {
    Q_OBJECT
public:
    // Watches the application's windows and writes through `runtimeHost.braille`.
    BrailleFollower();
    ~BrailleFollower() override;

    struct Line {
        std::string text;  // Windows-1250
        int caret = -1;    // column, -1 for none
    };
    // The line for the control that has the focus now.
    Line currentLine() const;
    // Shows the current line at once (the follower itself does so after every event that
    // may change it).
    void refresh();
    void command(const BrailleCommand& command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    void typeDots(int dots);
    void sendKey(int qtKey);

    bool refreshPending_ = false;
};

// The screen line printed last: the cursor's line, or the one above it when the cursor
// stands at the start of a line below a printed one.
int LastPrintedLine(int cursorLine, int cursorColumn);
