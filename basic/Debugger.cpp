// A stand-in for the line check until the debugger's own definitions land: the line is
// loaded as a program of its own and the loader's message kept without its line prefix.
#include "basic/Debugger.h"

#include "basic/LineNumbers.h"
#include "basic/Loader.h"
#include "runtime/TextNumbers.h"
#include "runtime/TextTable.h"

namespace basic {

std::string CheckLine(std::string_view cp1250Line) {
    if (cp1250Line.find_first_not_of(" \t\r") == std::string_view::npos) return {};
    const std::optional<int64_t> number = LeadingLineNumber(cp1250Line);
    if (!number) return Text(kTextLineNumberExpected);
    try {
        Load(cp1250Line);
    } catch (const LoadError& error) {
        const std::string message = error.what();
        const std::string prefix = TextWith(kTextSyntaxError, std::to_string(*number), "");
        return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
    }
    return {};
}

}  // namespace basic
