// Keeps a screen control over a point of the world: the game places the control's object at
// a world position (the floating points and combo captions are moved to where a cut or a
// cleared row was) and this lays it out over that point as the camera sees it.
#pragma once
#include "engine/core/Component.h"

class WorldAnchor : public eng::Component {
public:
    void OnEnable() override { Follow(); }
    void Update() override { Follow(); }
    bool Resting() const override { return true; }  // it only follows the camera and its point

private:
    void Follow();
};
