// Must not compile: outside the platform layer and the desktop sound device, SDL is not seen.
#include <SDL.h>
