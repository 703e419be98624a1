// What the debugger reads of a prepared program, and the editor's check of one line; see
// Debugger.h. The pause itself is the interpreter's (Interpreter.cpp).

#include "basic/Debugger.h"

#include "basic/Loader.h"
#include "basic/Program.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"

namespace basic {

std::string StatementText(const Program& program, int32_t statement) {
    if (statement < 0 || static_cast<std::size_t>(statement) >= program.sources.size()) return {};
    const StatementSource& source = program.sources[static_cast<std::size_t>(statement)];
    if (source.text < 0) return {};  // an empty line
    const std::string& line = program.lineTexts[static_cast<std::size_t>(source.text)];
    std::size_t begin = source.begin, end = source.end;
    while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
    return line.substr(begin, end - begin);
}

bool StartsLine(const Program& program, int32_t statement) {
    if (statement <= 0) return statement == 0;
    const auto i = static_cast<std::size_t>(statement);
    return i < program.statements.size() && program.statements[i].line != program.statements[i - 1].line;
}

std::string CheckLine(std::string_view cp1250Line) {
    const std::size_t first = cp1250Line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    // The loader takes a line without a number as going on from the line before; typed
    // alone it would be a line that cannot be reached.
    if (cp1250Line[first] < '0' || cp1250Line[first] > '9') return Text(kTextLineNumberExpected);
    try {
        Load(cp1250Line);
    } catch (const LoadError& error) {
        return error.fault();
    }
    return {};
}

}  // namespace basic
