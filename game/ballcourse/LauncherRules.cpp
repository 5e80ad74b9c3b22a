/*
 * Works out the launcher's motion from plain values, with no state kept here: a touch becomes a
 * centred point, the point a move, and the moved position is clamped. SmoothDamp stands apart, its
 * memory being the velocity its caller passes back in.
 */
#include "game/ballcourse/LauncherRules.h"

#include <algorithm>
#include <cmath>

namespace ballcourse {

eng::Vec2 TouchPoint(eng::Vec2 pixels, float screenX, float screenY) {
    return {pixels.x / screenX - 0.5f, pixels.y / screenY - 0.5f};
}

Steer SteerFrom(eng::Vec2 lastMousePos, eng::Vec2 point) {
    const bool noReference = std::abs(lastMousePos.x) < 0.00001f && std::abs(lastMousePos.y) < 0.00001f;
    const eng::Vec2 reference = noReference ? point : lastMousePos;
    const eng::Vec2 delta = point - reference;
    // A drag across a quarter of the width moves 0.25 * 10 = 2.5 units.
    return {{delta.x * kSteerX, 0, delta.y * kSteerZ}, point};
}

eng::Vec3 ClampLauncher(eng::Vec3 p, float cameraZ) {
    if (p.z < cameraZ + kCameraGap) p = {p.x, kLauncherY, cameraZ + kCameraGap};
    if (p.x < -kSideLimit)
        p = {-kSideLimit, kLauncherY, p.z};
    else if (p.x > kSideLimit)
        p = {kSideLimit, kLauncherY, p.z};
    return p;
}

eng::Vec3 SmoothDamp(eng::Vec3 current, eng::Vec3 target, eng::Vec3& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smoothing time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Close to exp(-x), and within 0 to 1 for any x from 0 up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const eng::Vec3 change = current - target;
    const eng::Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    eng::Vec3 out = target + (change + temp) * decay;
    // Never past the target: the spring lands on it instead of ringing.
    if (glm::dot(target - current, out - target) > 0) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : eng::Vec3(0.0f);
    }
    return out;
}

}  // namespace ballcourse
