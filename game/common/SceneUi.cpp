/*
 * Builds screens by layering: Node makes the object and its rectangle, Stretch, Label and Picture
 * start from it, and Control adds a button to a Picture. Panel puts an image and a fade on a
 * stretched node. Each call returns the object or component it made, so the builder can use it as
 * a parent or adjust it further.
 */
#include "game/common/SceneUi.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

eng::SceneObject* SceneUi::Node(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                                eng::Vec2 size) {
    eng::SceneObject* o = s_.CreateObject(name, parent);
    auto* rt = o->AddComponent<eng::RectTransform>();
    // With both anchors on one point, the rectangle does not stretch with the parent and sizeDelta
    // is its whole size.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

eng::SceneObject* SceneUi::Stretch(const std::string& name, eng::SceneObject* parent) {
    eng::SceneObject* o = Node(name, parent, {0, 0}, {0, 0}, {0, 0});
    // Anchors now run from corner to corner, and the zero position and size from Node leave no
    // margin.
    o->GetComponent<eng::RectTransform>()->anchorMax = {1, 1};
    return o;
}

eng::Text* SceneUi::Label(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                          eng::Vec2 size, const std::string& text, float fontSize, eng::Color color, bool bold) {
    eng::SceneObject* o = Node(name, parent, anchor, pos, size);
    auto* t = o->AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->bold = bold;
    return t;
}

eng::Image* SceneUi::Picture(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                             eng::Vec2 size, const std::string& sprite, eng::Color color) {
    eng::SceneObject* o = Node(name, parent, anchor, pos, size);
    auto* img = o->AddComponent<eng::Image>();
    img->sprite = sprite;
    img->color = color;
    return img;
}

eng::Button* SceneUi::Control(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                              eng::Vec2 size, const std::string& sprite, eng::Color color,
                              std::function<void()> onClick, const std::string& caption, float fontSize,
                              eng::Color captionColor) {
    eng::Image* img = Picture(name, parent, anchor, pos, size, sprite, color);
    auto* b = img->gameObject().AddComponent<eng::Button>();
    // The button sits on the same object as its picture, so hiding that object hides both.
    b->onClick = std::move(onClick);
    // The caption is a child centred on the button and given the same size, so it moves and hides
    // with it. An empty caption creates no object.
    if (!caption.empty())
        Label(name + " caption", &img->gameObject(), {0.5f, 0.5f}, {0, 0}, size, caption, fontSize, captionColor,
              true);
    return b;
}

eng::FadePanel* SceneUi::Panel(const std::string& name, eng::SceneObject* parent, eng::Color background, bool shown,
                               float alpha) {
    eng::SceneObject* o = Stretch(name, parent);
    auto* bg = o->AddComponent<eng::Image>();
    bg->sprite = "white";
    bg->color = background;
    auto* p = o->AddComponent<eng::FadePanel>();
    p->alpha = alpha;
    // Alpha and the active state are set separately, so a panel can be built hidden with alpha 1,
    // or shown with alpha 0.
    o->SetActive(shown);
    return p;
}
