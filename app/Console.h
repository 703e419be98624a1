#pragma once
// The terminal mode: `interpret --console [--quiet] [--max-steps N] FILE.bas` runs a BASIC
// program with no window and no display. PRINT writes UTF-8 lines to standard output, INPUT
// and INKEY$ read standard input, speech and sounds follow the settings unless --quiet.

#include <string>
#include <vector>

// Whether the command line asks for the terminal mode.
bool WantsConsole(int argc, char** argv);

// Runs the terminal mode; the process's exit status: 0 the program ended, 1 it did not load
// or stopped with an error (the message on standard error), 2 a wrong command line, 3
// standard input ended while the program waited for INPUT, 4 the --max-steps limit ended it.
int RunConsole(int argc, char** argv);
