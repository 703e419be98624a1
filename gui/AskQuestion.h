#pragma once
// The talking Yes/No/Cancel question: the question is spoken when it opens, each button as
// the focus reaches it; Enter presses the focused button (Yes at first), Escape cancels.

#include <string>

class QWidget;

enum class Answer { Yes, No, Cancel };

// `question` is Windows-1250.
Answer AskYesNoCancel(QWidget* parent, const std::string& question);
