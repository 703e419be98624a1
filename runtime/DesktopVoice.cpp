#include "runtime/DesktopVoice.h"

std::function<std::unique_ptr<DesktopVoice>()> createDesktopVoice;
