// Must not compile: the engine knows no game.
#include "game/common/SceneUi.h"
