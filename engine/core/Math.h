// Vector and colour types shared by the engine and the games.
#pragma once
// Set by the build for all who use GLM through us; missing, this unit reads GLM another way.
#ifndef GLM_FORCE_CXX17
#error "GLM_FORCE_CXX17 is not set: link sr_glm (or sr_engine), which carries GLM's settings"
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Red, green, blue, alpha on 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // From 0..255 channels, as colours are usually written down.
    static constexpr Color Rgb255(int r, int g, int b, float a = 1) {
        return Color(r / 255.0f, g / 255.0f, b / 255.0f, a);
    }
    static Color Lerp(const Color& from, const Color& to, float t) {
        return Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                     from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t);
    }
    bool operator==(const Color&) const = default;
};

// Euler angles in degrees (x, then y, then z), as scenes are usually written down.
Quat EulerDegrees(float x, float y, float z);

}  // namespace eng
