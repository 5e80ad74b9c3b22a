// Where the game-service stand-ins show their own screens: a scene that has achievement,
// leaderboard or review screens puts their openers here (scene.System<ServiceScreenHost>()).
// The host dies with its scene, so a request never reaches a scene that is gone; a scene
// without it shows nothing and the request is only logged.
#pragma once
#include <functional>

#include "engine/core/SceneSystem.h"

namespace eng {

class ServiceScreenHost : public SceneSystem {
public:
    std::function<void()> showAchievements;
    std::function<void()> showLeaderboards;
    // Shows the rating prompt; the scene calls done once the player closes it, with the stars
    // given (1 to 5), or 0 for "not now".
    std::function<void(std::function<void(int stars)> done)> showReviewPrompt;
    // One of these screens is up: it has the back key, and nothing under it does.
    std::function<bool()> showing;
};

}  // namespace eng
