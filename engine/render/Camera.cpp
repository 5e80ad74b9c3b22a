/*
 * Maps between world space and the screen twice over: as matrices for drawing, and by hand for
 * picking rays and screen points. Each path branches on orthographic and reads the same size,
 * angle and aspect fields, so a change to one formula must be made in the others too. Nothing is
 * cached, so a moved camera takes effect on the next call. The by-hand paths take aspect from the
 * field and not from screenSize, so the two must agree for a ray to meet what is drawn under the
 * pixel.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace eng {
namespace {

// Half the view's height at distance 1: 60 degrees gives tan(30) = 0.577.
float HalfHeightSlope(const Camera& cam) { return std::tan(glm::radians(cam.fieldOfView) * 0.5f); }

}  // namespace

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    const Mat4 camToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // Local +z is forward here, -z in GL eye space.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

Mat4 Camera::ProjectionMatrix() const {
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::ortho(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Ray Camera::ScreenPointToRay(Vec2 pixel, Vec2 screenSize) const {
    const Transform& t = transform();
    const Quat rot = t.rotation();
    const Vec3 right = rot * Vec3(1, 0, 0), up = rot * Vec3(0, 1, 0), forward = rot * Vec3(0, 0, 1);
    // Maps 0..width to -1..1; an empty screen gives the centre instead of dividing by zero. With
    // width 540, pixel 405 gives 0.5, which at orthographicSize 5 and aspect 0.5625 is 1.41 units
    // right.
    const float nx = screenSize.x > 0 ? pixel.x / screenSize.x * 2.0f - 1.0f : 0.0f;
    const float ny = screenSize.y > 0 ? pixel.y / screenSize.y * 2.0f - 1.0f : 0.0f;
    Ray ray;
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        ray.origin = t.position() + right * (nx * w) + up * (ny * h) + forward * nearClip;
        ray.direction = forward;
    } else {
        const float slope = HalfHeightSlope(*this);
        const Vec3 d = forward + right * (nx * slope * aspect) + up * (ny * slope);
        ray.origin = t.position() + d * nearClip;  // d's forward part is 1: on the near plane
        ray.direction = glm::normalize(d);
    }
    return ray;
}

// Undoes ScreenPointToRay: the inverse rotation gives camera axes, then dividing by the view's
// half extents gives -1..1.
Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const {
    const Transform& t = transform();
    const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    float nx, ny;
    if (orthographic) {
        nx = local.x / (orthographicSize * aspect);
        ny = local.y / orthographicSize;
    } else {
        const float slope = HalfHeightSlope(*this);
        // Keeps the division finite for a point in the camera's own plane.
        const float z = std::abs(local.z) > 1e-6f ? local.z : 1e-6f;
        nx = local.x / (z * slope * aspect);
        ny = local.y / (z * slope);
    }
    return Vec3((nx + 1.0f) * 0.5f * screenSize.x, (ny + 1.0f) * 0.5f * screenSize.y, local.z);
}

Camera* Camera::Main(Scene& scene) {
    Camera* best = nullptr;
    for (Component* c : scene.ComponentsOf<Camera>()) {
        auto* cam = static_cast<Camera*>(c);
        const SceneObject& obj = cam->gameObject();
        if (obj.destroyed() || !obj.activeInHierarchy() || !cam->enabled) continue;
        // Strictly less, so among equal depths the first one listed wins.
        if (!best || cam->depth < best->depth) best = cam;
    }
    return best;
}

}  // namespace eng
