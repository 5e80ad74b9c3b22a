#include "engine/render/gl/FillGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng::gl {

namespace {

// The most a fill gives: a pie past all four corners is five triangles.
constexpr std::size_t kMostPoints = 5 * 3;

void AddRect(std::vector<Vec2>& out, float w, float h) {
    out.insert(out.end(), {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, 0), Vec2(w, h), Vec2(0, h)});
}

// Where the ray from the centre at `angle` (radians clockwise from straight up) leaves the square.
Vec2 EdgePoint(float angle) {
    const Vec2 d(std::sin(angle), std::cos(angle));
    const float reach = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return Vec2(0.5f) + d * reach;
}

}  // namespace

std::vector<Vec2> FillTriangles(FillMethod method, float amount) {
    std::vector<Vec2> out;
    FillTriangles(method, amount, out);
    return out;
}

void FillTriangles(FillMethod method, float amount, std::vector<Vec2>& out) {
    out.clear();
    out.reserve(kMostPoints);  // once: no later fill outgrows it
    const float a = std::clamp(amount, 0.0f, 1.0f);
    if (method == FillMethod::None || a >= 1.0f) {
        AddRect(out, 1, 1);
        return;
    }
    if (a <= 0.0f) return;
    switch (method) {
    case FillMethod::Horizontal:
        AddRect(out, a, 1);
        break;
    case FillMethod::Vertical:
        AddRect(out, 1, a);
        break;
    case FillMethod::Radial360: {
        // A fan around the centre through every corner the pie passes, so its edge stays on
        // the square's border.
        constexpr float kTurn = 2 * std::numbers::pi_v<float>;
        const float end = a * kTurn;
        const Vec2 centre(0.5f);
        Vec2 prev(0.5f, 1.0f);
        for (int corner = 0; corner < 4; ++corner) {
            const float at = (0.125f + 0.25f * static_cast<float>(corner)) * kTurn;
            if (at >= end) break;
            const Vec2 next = EdgePoint(at);
            out.insert(out.end(), {centre, prev, next});
            prev = next;
        }
        out.insert(out.end(), {centre, prev, EdgePoint(end)});
        break;
    }
    case FillMethod::None:
        break;
    }
}

}  // namespace eng::gl
