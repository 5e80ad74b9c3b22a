// The screens' fades: a panel's alpha stepped toward shown or hidden at a steady rate (alpha
// per second), one step per frame or per wait of `step` seconds. The screen controllers await
// them inside their own routines (home and end screens, the opening panel over the board).
#pragma once
#include <functional>

#include "engine/core/Routine.h"

namespace eng {
class Component;
class FadePanel;
}  // namespace eng

namespace panelfade {

// A step below zero waits for the next frame instead of a time.
inline constexpr double kEveryFrame = -1;

// Shows the panel at alpha 0 and raises it until it reaches `until`; it ends at exactly 1.
eng::Routine In(eng::Component& owner, eng::FadePanel& panel, float rate, double step, float until = 1);
// Lowers the panel's alpha until it is gone, then hides the panel at alpha 0.
eng::Routine Out(eng::Component& owner, eng::FadePanel& panel, float rate, double step);

// Leaving for another scene: the veil fades in over everything, a step a frame, then after runs
// (the scene load), so the screen never jumps from one game to the next.
eng::Routine CoverThen(eng::Component& owner, eng::FadePanel& veil, float rate, std::function<void()> after);

}  // namespace panelfade
