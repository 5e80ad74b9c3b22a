/*
 * Pins a UI element to a world point by projecting its object's position through the main camera
 * and writing the result as its anchored position.
 */
#include "game/common/WorldAnchor.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

void WorldAnchor::Follow() {
    auto* rt = gameObject().GetComponent<eng::RectTransform>();
    eng::Camera* cam = eng::Camera::Main(scene());
    if (!rt || !cam) return;
    eng::Canvas* canvas = nullptr;
    // The nearest canvas above gives the scale; without one, 1 leaves pixels as they are.
    for (eng::SceneObject* p = gameObject().parent(); p && !canvas; p = p->parent()) canvas = p->GetComponent<eng::Canvas>();
    const float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.0f;
    const eng::Input& input = engine().input();
    const eng::Vec2 screen(static_cast<float>(input.screenWidth), static_cast<float>(input.screenHeight));
    // The object's own transform holds the world point; the UI lays it out by its anchors only.
    const eng::Vec3 p = cam->WorldToScreenPoint(transform().position(), screen);
    // With both anchors at 0 the position is an offset from the parent's corner: screen x 300 at
    // scale 2 becomes 150.
    rt->anchorMin = rt->anchorMax = eng::Vec2(0.0f);
    rt->anchoredPosition = eng::Vec2(p.x, p.y) / scale;
}
