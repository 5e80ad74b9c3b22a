// Compiles: the platform layer is where SDL, X11 and GL meet the machine.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL2/SDL.h>
#include <X11/Xlib.h>
