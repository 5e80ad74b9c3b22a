// Must not compile: a game reads input and draws through the engine, never SDL.
#include <SDL.h>
