// Lays out every canvas of a scene for the current screen size and decides which control a
// touch lands on. Pointer dispatch asks HandlePointer first and hands the touch to the world
// only when it answers false; the renderer reads DrawOrder() after calling Layout().
#pragma once
#include <cstdint>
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
class FadePanel;
class Image;
class RectTransform;
class Slider;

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
    // One object of a canvas's tree with the components the layout reads, found once per
    // change of the scene's objects, components or parents instead of on every layout.
    struct TreeNode {
        SceneObject* object = nullptr;
        RectTransform* rect = nullptr;
        FadePanel* panel = nullptr;
        Image* image = nullptr;
        Button* button = nullptr;
        Slider* slider = nullptr;
        int parent = -1;  // index in the same tree; -1 for the canvas's own object
        int end = 0;      // one past the last node of its subtree
    };
    struct Tree {
        Canvas* canvas = nullptr;
        std::vector<TreeNode> nodes;  // depth first, the order the layout visits
    };
    void RefreshTrees(Scene& scene);
    void AddToTree(Tree& tree, SceneObject& obj, int parent);
    void LayoutTree(const Tree& tree, const Frame& root, int sortingOrder);
    SceneObject* HitTest(Vec2 pixel) const;
    void ReleasePress();

    std::vector<UiNode> drawOrder_;
    // Every laid-out object's rectangle; a list kept between layouts, so laying out allocates
    // nothing once it has grown.
    std::vector<std::pair<const SceneObject*, Rect>> rects_;
    std::vector<Canvas*> canvases_;  // scratch, reused each layout
    std::vector<Tree> trees_;        // every canvas's, as of treesVersion_
    std::uint64_t treesVersion_ = 0;
    std::vector<Frame> frames_;      // scratch: the frame of each node of the tree being laid out
    bool pressOnUi_ = false;
    SceneObject* pressedObject_ = nullptr;
    Button* pressedButton_ = nullptr;
};

}  // namespace eng
