#include "runtime/Host.h"

RuntimeHost runtimeHost;
