// Must not compile: the machine (SDL, X11, the browser) is the platform's and the sound
// backends', the command line the app's.
#include <SDL.h>
#include <SDL2/SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <CLI/CLI.hpp>
