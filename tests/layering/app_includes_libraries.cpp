// Must not compile: the front ends reach the machine and the libraries through the layers below.
#include <SDL.h>
#include <SDL2/SDL.h>
#include <GLES3/gl3.h>
#include <X11/Xlib.h>
#include <btBulletDynamicsCommon.h>
#include <sqlite3.h>
#include <stb_truetype.h>
#include <tweeny/tweeny.h>
#include <emscripten.h>
#include <curl/curl.h>
