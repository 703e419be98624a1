#include "runtime/Host.h"

#include <cstdlib>

RuntimeHost runtimeHost;

void EndProcess() {
    if (runtimeHost.shell) runtimeHost.shell->endProcess();
    std::_Exit(0);
}
