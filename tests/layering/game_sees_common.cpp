// Compiles: a game includes its own folder, game/common and the engine.
#include "engine/core/Engine.h"
#include "game/common/SceneUi.h"
#include "game/stackrise/BoardManager.h"
