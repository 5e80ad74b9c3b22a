// Must not compile: what several games share knows none of them.
#include "game/stackrise/BoardManager.h"
