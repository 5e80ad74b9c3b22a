// What a player sees of a screen's layout, checked: no two shown texts or controls overlap, no
// text leaves its box or crowds the card it sits on, and nothing shown leaves the screen. The
// overlaps allowed on purpose are those listed in the overlap tests' headers.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"

namespace eng {
class Engine;
}

namespace overlap {

struct Size {
    int w, h;
};
// The window shapes the games are played in.
inline constexpr Size kSizes[] = {{540, 960}, {768, 1024}, {1280, 720}, {360, 640}};

// Pictures that point at the board rather than sit in the layout: besides the common ones
// (tutorial hands, glows, rings), those under an object of one of these names.
struct Exempt {
    std::vector<std::string> subtrees;
};

// The area two rectangles share; 0 when they only touch.
float Overlap(const eng::Rect& a, const eng::Rect& b);
// "(x, y w x h)", for fault lines.
std::string Str(const eng::Rect& r);

// One line per fault, naming the elements and their rectangles on screen.
std::vector<std::string> Faults(eng::Scene& scene, Size screen, const Exempt& exempt = {});

// With STACKRISE_LAYOUT_SHOTS set to a folder, the active scene is also drawn there as
// name_WxH.png, for looking at the layouts (not part of the verdict). What went wrong, or empty.
std::string Shoot(eng::Engine& engine, Size size, std::string name);

}  // namespace overlap
