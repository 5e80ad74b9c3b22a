/*
 * Wraps the engine's scene-load callback in a lambda that holds this player, so nested players
 * must go in reverse order of creation.
 */
#include "engine/core/Player.h"

#include "engine/core/Engine.h"

namespace eng {

Player::Player(Engine& engine) : hooked_(engine), previousOnLoad_(engine.onSceneLoaded) {
    engine.onSceneLoaded = [this](Scene& scene) {
        if (previousOnLoad_) previousOnLoad_(scene);
        OnSceneLoaded(scene);
    };
}

Player::~Player() { hooked_.onSceneLoaded = previousOnLoad_; }

}  // namespace eng
