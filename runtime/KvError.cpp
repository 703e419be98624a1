#include "runtime/KvError.h"

#include "runtime/Host.h"

void ShowErrorBox(const std::string& message) {
    if (runtimeHost.shell) runtimeHost.shell->showMessage(message);
}
