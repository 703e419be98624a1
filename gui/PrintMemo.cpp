#include "gui/PrintMemo.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/QtText.h"

// The memo shows the model's lines; the model decides what a line is, so an emptied memo
// holds no line at all and 24 added empty lines are 24 lines.

void PrintMemo::render() {
    QStringList shown;
    for (const auto& l : lines_) shown << ToQt(l);
    memo_->setPlainText(shown.join(QChar('\n')));
}

int PrintMemo::lineCount() const { return static_cast<int>(lines_.size()); }
std::string PrintMemo::line(int index) const { return lines_.at(index); }
void PrintMemo::setLine(int index, const std::string& text) {
    lines_.at(index) = text;
    QTextCursor cursor(memo_->document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(ToQt(text));
}
void PrintMemo::deleteFirstLine() {
    lines_.erase(lines_.begin());
    render();
}
void PrintMemo::appendLine(const std::string& text) {
    lines_.push_back(text);
    render();
}
void PrintMemo::clear() {
    lines_.clear();
    memo_->clear();
}
std::string PrintMemo::text() const {
    std::string out;
    for (const auto& l : lines_) out += l + "\r\n";
    return out;
}
