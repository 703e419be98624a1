#pragma once
// The main window's screen memo as the runtime sees it: the 24 screen lines by index, as
// Windows-1250 texts, shown in a read-only plain-text control.

#include <string>
#include <vector>

#include "runtime/Host.h"

class QPlainTextEdit;

// The screen memo as the runtime sees it: lines by index, Windows-1250 texts.
class PrintMemo : public ScreenMemo {
public:
    void attach(QPlainTextEdit* memo) { memo_ = memo; }
    int lineCount() const override;
    std::string line(int index) const override;
    void setLine(int index, const std::string& text) override;
    void deleteFirstLine() override;
    void appendLine(const std::string& text) override;
    void clear() override;
    std::string text() const override;

private:
    void render();
    QPlainTextEdit* memo_ = nullptr;
    std::vector<std::string> lines_;  // the screen lines, Windows-1250
};
