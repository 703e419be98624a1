#include "platform/sapi4.h"
#include "platform/spvoice.h"

Sapi4Factory sapi4Factory;
std::function<std::unique_ptr<TSpVoice>()> createSpVoice;
