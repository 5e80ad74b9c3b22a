// The home screen of the block-shape puzzle scenes and the panels over it: the mode cards, the
// way to the other games, the options (sound, night mode, credits, links, erasing progress with
// its question), the credits and the rate panel. Part of the scene builder; every object is
// named after the field that holds it, every control after the operation it calls.
#pragma once

namespace eng {
class SceneObject;
}
class BoardManager;
class SceneUi;
class ShapeChecker;

void BuildStackriseHome(SceneUi& ui, eng::SceneObject* canvas, BoardManager& bm, ShapeChecker& sc);
