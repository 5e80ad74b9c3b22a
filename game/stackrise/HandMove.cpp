#include "game/stackrise/HandMove.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

namespace {
// Shares of one loop: the way to the cube, the press, the way back; the rest is a pause.
constexpr float kReachEnd = 0.34f;
constexpr float kPressEnd = 0.52f;
constexpr float kBackEnd = 0.84f;
}  // namespace

HandMove::Pose HandMove::PoseAt(float t) const {
    Pose pose;
    if (!(period > 0)) return pose;
    const float u = std::fmod(t, period) / period;
    if (u < kReachEnd) {
        pose.reach = eng::EaseValue(eng::Ease::SineInOut, u / kReachEnd);
    } else if (u < kPressEnd) {
        pose.reach = 1;
        // Down and up again, smoothly.
        const float press = std::sin(3.14159265f * (u - kReachEnd) / (kPressEnd - kReachEnd));
        pose.scale = 1 - (1 - pressScale) * press;
    } else if (u < kBackEnd) {
        pose.reach = 1 - eng::EaseValue(eng::Ease::SineInOut, (u - kPressEnd) / (kBackEnd - kPressEnd));
    }
    return pose;
}

void HandMove::OnEnable() {
    rest_ = transform().position();
    placed_ = rest_;
    baseScale_ = transform().localScale;
    if (auto* rt = gameObject().GetComponent<eng::RectTransform>()) baseUiScale_ = rt->scale;
    t_ = 0;
    running_ = true;
}

void HandMove::OnDisable() {
    if (!running_) return;
    running_ = false;
    // Hidden, the hand stands at its rest point again, so whoever moves it next moves that.
    Apply(Pose{});
}

void HandMove::Update() {
    if (!running_) return;
    // Someone else placed the hand: that is its new rest point.
    const eng::Vec3 now = transform().position();
    if (glm::dot(now - placed_, now - placed_) > 1e-8f) rest_ = now;
    t_ += DeltaTime();
    Apply(PoseAt(t_));
}

void HandMove::Apply(const Pose& pose) {
    transform().SetPosition(rest_ + toward * pose.reach);
    placed_ = transform().position();
    if (auto* rt = gameObject().GetComponent<eng::RectTransform>()) rt->scale = baseUiScale_ * pose.scale;
    else transform().localScale = baseScale_ * pose.scale;
}
