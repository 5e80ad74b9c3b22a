#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Tolerates a range given upside down rather than handing std::clamp a reversed one.
float ClampToRange(float v, float a, float b) { return std::clamp(v, std::min(a, b), std::max(a, b)); }

}  // namespace

void Slider::SetValue(float v) {
    if (std::isnan(v)) return;
    value_ = ClampToRange(v, minValue, maxValue);
}

void Slider::SetMaxValue(float m) {
    if (std::isnan(m)) return;
    maxValue = m;
    value_ = ClampToRange(value_, minValue, maxValue);
}

float Slider::normalized() const {
    const float span = maxValue - minValue;
    if (span == 0) return 0;
    return std::clamp((value_ - minValue) / span, 0.0f, 1.0f);
}

void Button::Click() {
    if (enabled && interactable && onClick) onClick();
}

}  // namespace eng
