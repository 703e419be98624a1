#pragma once
// The talking one-line question: a small modal window that speaks its question (and the
// proposed answer, selected so that typing replaces it) when it opens and echoes keys as the
// input dialog's edit box does. Enter answers, Escape cancels (spoken). Used for a program's
// name, a line number, a variable's name.

#include <optional>
#include <string>

class QWidget;

// The answer typed (Windows-1250), or nothing when cancelled. `question` and `initial` are
// Windows-1250.
std::optional<std::string> AskLine(QWidget* parent, const std::string& question, const std::string& initial = {});
