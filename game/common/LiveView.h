// Keeps a picture or caption of a screen in step with a game value that the game code does not
// report itself (the night-mode switch's look, a caption that depends on the mode). The scene
// builder hands it the refresh; it runs once a frame while its object is shown.
#pragma once
#include <functional>

#include "engine/core/Component.h"

class LiveView : public eng::Component {
public:
    std::function<void()> refresh;

    void OnEnable() override;
    void Update() override;
    bool Resting() const override { return true; }  // the refresh mirrors, it does not count
};
