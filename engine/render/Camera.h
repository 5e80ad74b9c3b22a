// The scene's camera: where it stands, how it projects, what colour the background is.
// The projection is plain engine math, so ray casts and scripted touches work headless.
//
// Convention: the camera looks along its object's local +z, with local +x to the right of the
// screen and local +y up it; scale is ignored. So a camera rotated EulerDegrees(90, 0, 0)
// looks down world -y with world +z up the screen and world +x to the right, as the boards are
// laid out. The view matrix maps into GL eye space (looking down -z), which mirrors the
// world: triangles wound counter-clockwise in the world appear clockwise on screen.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;  // half the view's height in world units
    float fieldOfView = 60;      // vertical, degrees (perspective)
    float nearClip = 0.3f;
    float farClip = 1000;
    Color backgroundColor = Color::Rgb255(49, 77, 121);
    int depth = 0;               // cameras draw in increasing depth

    // Width over height of the screen the camera draws to (set by the host on resize).
    float aspect = 540.0f / 960.0f;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;  // uses aspect
    // Pixels with the origin bottom-left, on a screen of the given size. The ray starts on
    // the near plane.
    Ray ScreenPointToRay(Vec2 pixel, Vec2 screenSize) const;
    // z is the distance in front of the camera along its forward axis; z <= 0 means the
    // point is behind it and x, y mean nothing.
    Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;

    // The camera of the scene with the lowest depth that is active, or null.
    static Camera* Main(Scene& scene);
};

}  // namespace eng
