// Lays out every canvas of a scene for the current screen size and decides which control a
// touch lands on. Pointer dispatch asks HandlePointer first and hands the touch to the world
// only when it answers false; the renderer reads DrawOrder() after calling Layout().
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/ui/RectTransform.h"
#include "platform/InputEvent.h"

namespace eng {

class Button;
class Canvas;

// One laid-out control, in draw order.
struct UiNode {
    SceneObject* object = nullptr;
    Rect rect;                     // pixels, origin bottom-left, after scale
    Vec2 pixelsPerUnit{1.0f};      // canvas scale times every scale above it (font sizes, borders)
    float alpha = 1;               // product of the fade panels of it and its ancestors
    bool takesInput = false;       // a touch may land on it (a control, not hidden by a panel)
    int sortingOrder = 0;          // of its canvas
};

class UiSystem : public SceneSystem {
public:
    // Lays out before the pointer dispatch routes this frame's touches.
    int Priority() const override { return -100; }
    void OnPointer(Scene& scene) override { Layout(scene); }
    void OnObjectDestroyed(SceneObject& obj) override;
    void OnObjectActiveChanged(SceneObject& obj) override;

    // Recomputes every canvas's scale and every control's screen rectangle. Runs each frame
    // before touches are routed; the renderer calls it again after tweens and animations.
    void Layout(Scene& scene);

    // Pointer dispatch, per event in order: true when the UI took it (the world must not).
    bool HandlePointer(Scene& scene, const plat::InputEvent& e);

    // The topmost object that takes a touch at this pixel, or null.
    SceneObject* ControlUnder(Scene& scene, Vec2 pixel);
    // Centre of the object's rectangle on screen (scripted taps); empty when it is on no canvas.
    std::optional<Vec2> ScreenPointOf(const SceneObject& obj);
    // Product of the fade-panel alphas of the object and its ancestors.
    static float EffectiveAlpha(const SceneObject& obj);

    // Active objects of every canvas, back to front, as of the last Layout.
    const std::vector<UiNode>& DrawOrder() const { return drawOrder_; }
    // The button held down by the current touch, if any.
    Button* pressedButton() const { return pressedButton_; }

private:
    struct Frame {
        Rect rect;
        Vec2 pixelsPerUnit{1.0f};
        float alpha = 1;
        bool inputOpen = true;  // no panel above closes input to its contents
        bool active = true;
    };
    void LayoutTree(SceneObject& obj, const Frame& parent, int sortingOrder, bool isRoot);
    SceneObject* HitTest(Vec2 pixel) const;
    void ReleasePress();

    std::vector<UiNode> drawOrder_;
    // Every laid-out object's rectangle; a list kept between layouts, so laying out allocates
    // nothing once it has grown.
    std::vector<std::pair<const SceneObject*, Rect>> rects_;
    std::vector<Canvas*> canvases_;  // scratch, reused each layout
    bool pressOnUi_ = false;
    SceneObject* pressedObject_ = nullptr;
    Button* pressedButton_ = nullptr;
};

}  // namespace eng
