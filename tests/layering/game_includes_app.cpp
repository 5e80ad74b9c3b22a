// Must not compile: a game knows nothing of the front ends that run it.
#include "app/Options.h"
