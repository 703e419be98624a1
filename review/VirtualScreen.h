#pragma once
// Opens the virtual screen modally over a copy of the text screen; returns when it closes.
void ShowVirtualScreen();
