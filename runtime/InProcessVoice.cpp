#include "runtime/InProcessVoice.h"

InProcessVoiceFactory inProcessVoiceFactory;
