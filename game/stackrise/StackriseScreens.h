// The screens of the block-shape puzzle scene: the in-game bar, the end screen, the floating
// captions, and the home screen with its panels (StackriseHome.cpp).
// Part of the scene builder (StackriseScene.cpp); every object is named after the field that
// holds it, every control after the operation it calls.
#pragma once
#include <vector>

namespace eng {
class Scene;
}
class BoardManager;
class ShapeChecker;
struct HomeEntry;

void BuildStackriseScreens(eng::Scene& scene, BoardManager& bm, ShapeChecker& sc, const std::vector<HomeEntry>& homeEntries);
