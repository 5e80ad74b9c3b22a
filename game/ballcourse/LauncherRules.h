// The launcher's steering and limits as plain functions: BallLauncher applies them each frame
// and the tests drive them with tables.
#pragma once
#include "engine/core/Math.h"

namespace ballcourse {

inline constexpr float kSideLimit = 3.95f;
inline constexpr float kLauncherY = 0.34f;   // height a clamp puts the launcher back to
inline constexpr float kCameraGap = 6;       // nearest the launcher comes to the camera in z
inline constexpr float kSteerX = 10;         // units for a drag across the whole width
inline constexpr float kSteerZ = 14;         // units for a drag over the whole height

struct Steer {
    eng::Vec3 move{0.0f};      // added to the launcher's local position
    eng::Vec2 lastMousePos{0.0f};
};

// A touch in pixels (origin bottom left) as a point centred on the screen middle.
eng::Vec2 TouchPoint(eng::Vec2 pixels, float screenX, float screenY);
// The move for this frame's touch point; (0, 0) as the last point means no reference yet,
// so the first frame of a touch moves nothing.
Steer SteerFrom(eng::Vec2 lastMousePos, eng::Vec2 point);
// The back limit (camera z + 6), then the side limits; each clamp puts the height back.
eng::Vec3 ClampLauncher(eng::Vec3 local, float cameraZ);
// Shots leave strictly after the earliest time.
inline bool ReadyToFire(double now, double nextFireTime) { return now > nextFireTime; }

// Critically damped spring toward target (no speed limit); velocity is the carried state.
eng::Vec3 SmoothDamp(eng::Vec3 current, eng::Vec3 target, eng::Vec3& velocity, float smoothTime, float dt);

}  // namespace ballcourse
