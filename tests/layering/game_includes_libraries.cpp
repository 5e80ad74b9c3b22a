// Must not compile: a game draws, reads input, simulates and stores through the engine only.
#include <SDL.h>
#include <SDL2/SDL.h>
#include <GLES3/gl3.h>
#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <btBulletDynamicsCommon.h>
#include <sqlite3.h>
#include <stb_truetype.h>
#include <stb_image_write.h>
#include <tweeny/tweeny.h>
#include <emscripten.h>
#include <curl/curl.h>
#include <CLI/CLI.hpp>
