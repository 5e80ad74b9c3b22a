// Where a control sits inside its parent's rectangle: anchors (fractions of the parent),
// an anchored position and size in canvas units, a pivot and a scale. The UI layout
// computes the screen rectangle each frame.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom-left
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};  // size beyond the anchors' span, in canvas units
    Vec2 pivot{0.5f, 0.5f};
    Vec2 scale{1.0f, 1.0f};

    // Laid out by the UI system: the rectangle on screen in pixels (after scale).
    Rect screenRect;
};

}  // namespace eng
