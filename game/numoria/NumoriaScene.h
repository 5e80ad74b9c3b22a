// The scene "Numoria", the number puzzle: the builder lays out the camera, the 5 x 9 board of
// number cubes, the floor strips, the backgrounds, the burst effect, the sounds and the
// screens, and wires the components to each other.
#pragma once
#include <memory>

namespace eng {
class Engine;
class Scene;
}  // namespace eng

class BoardManagerB;
class ShapeCheckerB;

inline constexpr const char* kNumoriaSceneName = "Numoria";

// Builds the scene into an empty one. reloadMark is shared by every build of the scene: set
// when the scene reloads itself, so the next build goes straight into play.
void BuildNumoriaScene(eng::Scene& scene, std::shared_ptr<bool> reloadMark);
// The screens: HUD, end panel, home menu with its options, credits and rating prompt.
void BuildNumoriaScreens(eng::Scene& scene, BoardManagerB& bm, ShapeCheckerB& sc);
