// The easing curves on their own, so a component that only names its curve does not rebuild
// when the tween calls change.
#pragma once
#include <optional>
#include <string_view>

namespace eng {

// The standard easing curves, by the names content uses ("linear", "quadIn", "backOut", ...).
enum class Ease {
    Linear,
    QuadIn, QuadOut, QuadInOut,
    CubicIn, CubicOut, CubicInOut,
    QuartIn, QuartOut, QuartInOut,
    QuintIn, QuintOut, QuintInOut,
    SineIn, SineOut, SineInOut,
    ExpoIn, ExpoOut, ExpoInOut,
    CircIn, CircOut, CircInOut,
    BackIn, BackOut, BackInOut,
    ElasticIn, ElasticOut, ElasticInOut,
    BounceIn, BounceOut, BounceInOut,
};

std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease e);
// The curve at t in [0, 1].
float EaseValue(Ease e, float t);

}  // namespace eng
