// Both puzzles lay their screens out for the camera's aspect ratio and redo it when a window
// or phone changes shape. This is the watch: once a second it compares the camera's aspect
// with the one last laid out and calls the layout (which starts a new watch) on a change.
// ShapeChecker checks before its first wait, ShapeCheckerB after it.
#pragma once
#include <functional>

#include "engine/core/Routine.h"

namespace eng {
class Camera;
}

namespace layoutwatch {

eng::Routine Watch(eng::Camera* const& cam, const float& laidOut, std::function<void()> relayout, bool checkFirst);

}  // namespace layoutwatch
