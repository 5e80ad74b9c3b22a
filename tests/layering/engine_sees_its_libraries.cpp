// Compiles: the engine draws, simulates, stores, lays out letters and eases with these, so
// the refusals elsewhere are the layer rule and not a header this machine lacks.
#include <cstdint>
#include <GLES3/gl3.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <stb_truetype.h>
#include <tweeny/tweeny.h>
