// Must not compile: physics, the store, fonts, easing and the network are the engine's
// business; the command line the app's.
#include <btBulletDynamicsCommon.h>
#include <sqlite3.h>
#include <stb_truetype.h>
#include <tweeny/tweeny.h>
#include <curl/curl.h>
#include <CLI/CLI.hpp>
