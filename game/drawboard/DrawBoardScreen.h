// The drawing board's screen: keeps the whole board in view for the window's shape, leads back
// to the block puzzle (the back key and the home control) and switches between the board's two
// scenes, drawing and placing or drawing only. The scene builder wires it to the camera.
#pragma once
#include <string>

#include "engine/core/Component.h"

namespace eng {
class Camera;
}

class DrawBoardScreen : public eng::Component {
public:
    eng::Camera* cam = nullptr;  // (scene)
    std::string otherMode;       // (scene) the scene of the other mode
    std::string homeScene = "Stackrise";  // (scene)

    void Start() override;
    void Update() override;
    bool Resting() const override { return true; }  // the fit mirrors the aspect; the back key

    // Controls.
    void Home();
    void SwitchMode();

    // The orthographic half-height that shows the board whole at this width over height.
    static float ViewSizeFor(float aspect);

private:
    void Fit();
    bool leaving_ = false;
};
