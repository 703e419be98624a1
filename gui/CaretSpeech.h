#pragma once
// What the caret keys speak in the multi-line readers (the virtual screen, the editor): a
// line for Up and Down, a character for Left, Right, Home and End, a word for Ctrl+Left and
// Ctrl+Right, and a click when a key is pressed again at an end of the text.

#include <string>

// The edge test: `inside` is false at an end of the text. The first arrival there marks it
// in `atEdge`; pressing on at the end clicks.
void EdgeTest(bool inside, bool& atEdge);
// A line as written, or the empty-line text.
void SpeakLine(const std::string& line);
// Left, Right, Home or End has moved the caret to `position` in `text` (Windows-1250): the
// edge test, then the character there, or with Ctrl (Left and Right only) the word.
void SpeakCaretMove(int key, bool ctrl, bool inside, const std::string& text, int position, bool& atEdge);
