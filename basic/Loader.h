#pragma once
// Loading a BASIC program: its text is read once into a prepared form (statements in order,
// variables resolved to slots, every jump and call resolved to a statement) that the
// interpreter runs (basic/Interpreter.h). The loader cuts the text into numbered lines; the
// lexer (Lexer.h) cuts each line into tokens and the parser (Parser.h) reads them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/KvError.h"

namespace basic {

struct Program;  // the prepared program; never changes once loaded

// A program that cannot be loaded. The message names the line and what is wrong, in the
// interface language ("Syntax error in line 120: THEN expected").
class LoadError : public KvError {
public:
    LoadError(const std::string& message, int64_t line, std::string fault = {})
        : KvError(message), line_(line), fault_(fault.empty() ? message : std::move(fault)) {}
    int64_t line() const { return line_; }  // -1 when the fault is not on one line
    // What is wrong, without the line ("THEN expected"); the whole message when the fault
    // is not on one line.
    const std::string& fault() const { return fault_; }

private:
    int64_t line_;
    std::string fault_;
};

// A program file's bytes as the Windows-1250 text the runtime works in: UTF-8 is converted,
// and bytes that are not valid UTF-8 are taken as Windows-1250 already.
std::string SourceToCp1250(std::string_view fileBytes);

// Prepares a program from its Windows-1250 text; throws LoadError.
std::shared_ptr<const Program> Load(std::string_view cp1250Source);
// Reads and prepares the program file at `path`; throws LoadError (also when the file
// cannot be read).
std::shared_ptr<const Program> LoadFile(const std::string& path);

}  // namespace basic
