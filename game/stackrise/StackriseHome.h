// The home screen of the block-shape puzzle scenes and the panels over it: the mode cards, the
// way to the other games, the options (sound, night mode, credits, links, erasing progress with
// its question), the credits and the rate panel. Part of the scene builder; every object is
// named after the field that holds it, every control after the operation it calls.
#pragma once
#include <vector>

struct HomeEntry;
namespace eng {
class SceneObject;
}
class BoardManager;
class SceneUi;
class ShapeChecker;

// The other games show as the entries they registered, in the game list's order.
void BuildStackriseHome(SceneUi& ui, eng::SceneObject* canvas, BoardManager& bm, ShapeChecker& sc,
                        const std::vector<HomeEntry>& entries);
