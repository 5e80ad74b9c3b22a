// Must not compile: the platform layer sits below the engine.
#include "engine/core/Engine.h"
