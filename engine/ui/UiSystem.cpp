#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace eng {

namespace {

template <class T>
T* EnabledComponent(const SceneObject& obj) {
    T* c = obj.GetComponent<T>();
    return c && c->enabled ? c : nullptr;
}

bool HasCanvasAbove(const SceneObject& obj) {
    for (const SceneObject* p = obj.parent(); p; p = p->parent())
        if (EnabledComponent<Canvas>(*p)) return true;
    return false;
}

// Canvas units to pixels, blending width and height matching in log space so that a blend
// of 0.5 on a screen twice as wide but as tall as the reference scales by sqrt(2), not 1.5.
float CanvasScale(Vec2 screen, Vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0) return 1;
    const float m = std::clamp(match, 0.0f, 1.0f);
    const float lw = std::log2(screen.x / reference.x);
    const float lh = std::log2(screen.y / reference.y);
    return std::exp2(lw + (lh - lw) * m);
}

float ExpandScale(Vec2 screen, Vec2 reference) {
    if (reference.x <= 0 || reference.y <= 0) return 1;
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

// A mirrored control (negative scale or size) still covers a proper rectangle.
Rect Normalized(Rect r) {
    if (r.w < 0) { r.x += r.w; r.w = -r.w; }
    if (r.h < 0) { r.y += r.h; r.h = -r.h; }
    return r;
}

bool IsSelfOrAncestor(const SceneObject* maybeAncestor, const SceneObject* obj) {
    for (const SceneObject* o = obj; o; o = o->parent())
        if (o == maybeAncestor) return true;
    return false;
}

// The button a touch on this object presses: its own, or the nearest one above it, so a
// button's label or icon presses the button.
Button* ButtonFor(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->parent())
        if (auto* b = EnabledComponent<Button>(*o)) return b;
    return nullptr;
}

}  // namespace

void UiSystem::RefreshTrees(Scene& scene) {
    if (treesVersion_ == scene.structureVersion()) return;
    const std::vector<Component*>& canvases = scene.ComponentsOf<Canvas>();
    // Trees keep their node lists' room across refreshes.
    trees_.resize(canvases.size());
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Tree& t = trees_[i];
        t.canvas = static_cast<Canvas*>(canvases[i]);
        t.nodes.clear();
        AddToTree(t, t.canvas->gameObject(), -1);
    }
    treesVersion_ = scene.structureVersion();
}

void UiSystem::AddToTree(Tree& tree, SceneObject& obj, int parent) {
    const int index = static_cast<int>(tree.nodes.size());
    TreeNode n;
    n.object = &obj;
    n.rect = obj.GetComponent<RectTransform>();
    n.panel = obj.GetComponent<FadePanel>();
    n.image = obj.GetComponent<Image>();
    n.button = obj.GetComponent<Button>();
    n.slider = obj.GetComponent<Slider>();
    n.parent = parent;
    tree.nodes.push_back(n);
    for (SceneObject* child : obj.children()) AddToTree(tree, *child, index);
    tree.nodes[static_cast<std::size_t>(index)].end = static_cast<int>(tree.nodes.size());
}

void UiSystem::Layout(Scene& scene) {
    drawOrder_.clear();
    rects_.clear();
    canvases_.clear();
    RefreshTrees(scene);
    for (Component* comp : scene.ComponentsOf<Canvas>()) {
        auto* c = static_cast<Canvas*>(comp);
        const SceneObject& o = c->gameObject();
        if (o.destroyed() || !c->enabled) continue;
        if (!HasCanvasAbove(o)) canvases_.push_back(c);
    }
    // Equal orders keep creation order: the later canvas draws on top. An insertion sort is
    // stable without the buffer std::stable_sort takes from the heap on every layout.
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases_[j]->sortingOrder < canvases_[j - 1]->sortingOrder; --j)
            std::swap(canvases_[j], canvases_[j - 1]);

    const Input& input = scene.engine().input();
    const Vec2 screen(static_cast<float>(std::max(1, input.screenWidth)),
                      static_cast<float>(std::max(1, input.screenHeight)));
    for (Canvas* c : canvases_) {
        c->scaleFactor = c->expand ? ExpandScale(screen, c->referenceResolution)
                                   : CanvasScale(screen, c->referenceResolution, c->matchWidthOrHeight);
        c->size = screen / c->scaleFactor;
        Frame root;
        root.rect = Rect{0, 0, screen.x, screen.y};
        root.pixelsPerUnit = Vec2(c->scaleFactor);
        for (const Tree& t : trees_)
            if (t.canvas == c) LayoutTree(t, root, c->sortingOrder);
    }
}

void UiSystem::LayoutTree(const Tree& tree, const Frame& root, int sortingOrder) {
    const std::vector<TreeNode>& nodes = tree.nodes;
    frames_.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size();) {
        const TreeNode& n = nodes[i];
        SceneObject& obj = *n.object;
        // A destroyed object's subtree is destroyed with it.
        if (obj.destroyed()) {
            i = static_cast<std::size_t>(n.end);
            continue;
        }
        const bool isRoot = n.parent < 0;
        const Frame& parent = isRoot ? root : frames_[static_cast<std::size_t>(n.parent)];
        Frame& f = frames_[i];
        f = Frame{};
        f.active = obj.activeInHierarchy();
        f.rect = parent.rect;
        f.pixelsPerUnit = parent.pixelsPerUnit;
        RectTransform* rt = n.rect && n.rect->enabled ? n.rect : nullptr;
        if (rt && !isRoot) {
            // Anchors pick a span of the parent; sizeDelta grows it; the pivot sits at
            // anchoredPosition from the pivot's point of that span; scale works about the pivot.
            const Vec2 k = parent.pixelsPerUnit;
            const Vec2 pMin(parent.rect.x, parent.rect.y), pSize(parent.rect.w, parent.rect.h);
            const Vec2 aMin = pMin + rt->anchorMin * pSize;
            const Vec2 aMax = pMin + rt->anchorMax * pSize;
            const Vec2 size = (aMax - aMin) + rt->sizeDelta * k;
            const Vec2 pivotAt = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition * k;
            const Vec2 scaled = size * rt->scale;
            const Vec2 min = pivotAt - scaled * rt->pivot;
            f.rect = Normalized(Rect{min.x, min.y, scaled.x, scaled.y});
            f.pixelsPerUnit = k * rt->scale;
        }
        if (rt) rt->screenRect = f.rect;

        f.alpha = parent.alpha;
        f.inputOpen = parent.inputOpen;
        bool selfOpen = parent.inputOpen;
        const FadePanel* panel = n.panel && n.panel->enabled ? n.panel : nullptr;
        bool panelShown = false;
        if (panel) {
            f.alpha *= panel->alpha;
            panelShown = panel->alpha > 0 && panel->blocksRaycasts;
            selfOpen = selfOpen && panelShown;
            // A panel that is not interactable still catches touches but lets none reach inside.
            f.inputOpen = selfOpen && panel->interactable;
        }
        const Image* image = n.image && n.image->enabled ? n.image : nullptr;
        const bool isControl = (n.button && n.button->enabled) || (n.slider && n.slider->enabled) ||
                               (image && image->raycastTarget) || panelShown;

        rects_.emplace_back(&obj, f.rect);
        if (f.active) {
            drawOrder_.push_back(UiNode{&obj, f.rect, f.pixelsPerUnit, f.alpha, selfOpen && isControl, sortingOrder});
        }
        ++i;
    }
}

SceneObject* UiSystem::HitTest(Vec2 pixel) const {
    // Back to front is draw order, so the last node under the point is the one on top.
    for (auto it = drawOrder_.rbegin(); it != drawOrder_.rend(); ++it)
        if (it->takesInput && it->rect.Contains(pixel)) return it->object;
    return nullptr;
}

SceneObject* UiSystem::ControlUnder(Scene& scene, Vec2 pixel) {
    Layout(scene);
    return HitTest(pixel);
}

std::optional<Vec2> UiSystem::ScreenPointOf(const SceneObject& obj) {
    Layout(obj.scene());
    auto it = std::find_if(rects_.begin(), rects_.end(), [&](const auto& r) { return r.first == &obj; });
    if (it == rects_.end()) return std::nullopt;
    return it->second.Center();
}

float UiSystem::EffectiveAlpha(const SceneObject& obj) {
    float alpha = 1;
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (auto* p = EnabledComponent<FadePanel>(*o)) alpha *= p->alpha;
    return alpha;
}

bool UiSystem::HandlePointer(Scene& scene, const plat::InputEvent& e) {
    if (e.pointer != 0) return false;
    using T = plat::InputEvent::Type;
    const Vec2 at(e.x, e.y);
    switch (e.type) {
        case T::PointerDown: {
            // A down without the up of the last touch (focus lost mid-press) starts afresh.
            ReleasePress();
            SceneObject* hit = HitTest(at);
            pressOnUi_ = hit != nullptr;
            if (!hit) return false;
            if (Button* b = ButtonFor(hit); b && b->interactable) {
                b->pressed = true;
                pressedButton_ = b;
                pressedObject_ = &b->gameObject();
            }
            return true;
        }
        case T::PointerMove: return pressOnUi_;
        case T::PointerUp: {
            const bool wasOnUi = pressOnUi_;
            pressOnUi_ = false;
            if (pressedButton_) {
                Button* b = pressedButton_;
                SceneObject* owner = pressedObject_;
                ReleasePress();
                // Released over the button (or its label): the press counts. The click runs
                // last, since it may switch screens, destroy objects or load a scene.
                if (IsSelfOrAncestor(owner, HitTest(at))) b->Click();
            }
            return wasOnUi;
        }
        default: return false;
    }
}

void UiSystem::ReleasePress() {
    if (pressedButton_) pressedButton_->pressed = false;
    pressedButton_ = nullptr;
    pressedObject_ = nullptr;
}

void UiSystem::OnObjectDestroyed(SceneObject& obj) {
    if (&obj == pressedObject_) ReleasePress();
    std::erase_if(rects_, [&](const auto& r) { return r.first == &obj; });
    std::erase_if(drawOrder_, [&](const UiNode& n) { return n.object == &obj; });
}

void UiSystem::OnObjectActiveChanged(SceneObject& obj) {
    // A button hidden under the finger lets go; lifting the finger then clicks nothing.
    if (pressedObject_ && !pressedObject_->activeInHierarchy()) ReleasePress();
}

}  // namespace eng
