// Compiles: the engine includes itself and the platform layer below it.
#include "engine/core/Engine.h"
#include "platform/Platform.h"
