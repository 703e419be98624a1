#include "runtime/InProcessVoice.h"
#include "runtime/DesktopVoice.h"

InProcessVoiceFactory inProcessVoiceFactory;
std::function<std::unique_ptr<DesktopVoice>()> createDesktopVoice;
