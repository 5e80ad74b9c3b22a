// Compiles: a game includes its own folder, game/common and the engine, and may use glm and
// nlohmann json as the engine does.
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include "engine/core/Engine.h"
#include "game/common/SceneUi.h"
#include "game/stackrise/BoardManager.h"
