// Tells the engine when one of the scene's games is over, at the moment the player sees it
// over: the end screen offers its last control. A replay ends there, so a replay of a game
// shows its end screen too.
#pragma once
#include <functional>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

class GameEndWatch : public eng::Component {
public:
    // How the game ended, while its end shows; nothing while a game is on.
    std::function<std::optional<eng::GameEnd>()> ended;

    void Start() override;

private:
    // Looks once a frame after it is drawn: a control shown in one frame and tapped away in
    // the next is seen.
    eng::Routine Watch();
    bool reported_ = false;
};
