// Where a touch meant for an object lands on the screen: the one answer the script runner,
// the autoplayers and the test harness share, so a scripted tap and a player's tap hit the
// same pixel.
#pragma once
#include <optional>

#include "engine/core/Math.h"

namespace eng {

class SceneObject;

// The screen point of an object in pixels (origin bottom-left): a control's rectangle centre
// through the UI layout, else its collider's centre (or position) through the main camera.
// Empty when it is off screen or has no place there.
std::optional<Vec2> ScreenPointOf(const SceneObject& obj);

}  // namespace eng
