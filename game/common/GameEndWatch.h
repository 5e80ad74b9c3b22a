// Tells the engine when one of the scene's games is over, at the moment the player sees it
// over: the end screen's last control comes up. It sits on that control, so it costs nothing
// while a game is on (a still screen can sleep); a replay ends there too, and shows that screen.
#pragma once
#include <functional>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

class GameEndWatch : public eng::Component {
public:
    // How the game ended; nothing when the control came up for another reason.
    std::function<std::optional<eng::GameEnd>()> ended;

    void OnEnable() override;
    bool Resting() const override { return true; }

private:
    // The end is read once the frame is over: the score may still move in the frame that showed
    // the control.
    eng::Routine ReportAtFrameEnd();
};
