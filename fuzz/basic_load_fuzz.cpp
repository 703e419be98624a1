// Loading BASIC programs from arbitrary bytes: a program either loads or is refused with a
// message that names a line; nothing else may happen.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "basic/Interpreter.h"
#include "basic/Loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        basic::Load(basic::SourceToCp1250(bytes));
    } catch (const basic::LoadError& error) {
        if (std::string_view(error.what()).empty()) std::abort();
    }
    return 0;
}
