#include "support/OverlapCheck.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "support/Offscreen.h"

namespace overlap {

float Overlap(const eng::Rect& a, const eng::Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f ? w * h : 0;
}

std::string Shoot(eng::Engine& engine, Size size, std::string name) {
    const char* dir = std::getenv("STACKRISE_LAYOUT_SHOTS");
    if (!dir || !*dir) return "";
    auto platform = OffscreenPlatform(size.w, size.h);
    eng::Renderer renderer(*platform, eng::SpriteAtlas(engine.content().pictures()));
    renderer.Render(*engine.activeScene());
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer.ReadPixels(rgba, w, h)) return "the frame could not be read back";
    for (char& c : name)
        if (c == ' ' || c == ',' || c == '(' || c == ')') c = '_';
    std::string error;
    if (eng::WritePng(std::string(dir) + "/" + name + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png",
                      rgba, w, h, &error))
        return "";
    return error.empty() ? "the picture was not written" : error;
}

std::string Str(const eng::Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << " " << r.w << " x " << r.h << ")";
    return s.str();
}

namespace {

template <class T>
const T* Enabled(const eng::SceneObject& o) {
    const T* c = o.GetComponent<T>();
    return c && c->enabled ? c : nullptr;
}

std::string PathOf(const eng::SceneObject* o) {
    std::string s = o->name;
    for (const eng::SceneObject* p = o->parent(); p && p->parent(); p = p->parent()) s = p->name + "/" + s;
    return s;
}

// Pictures the layout places like controls: cards, backings, icons beside texts.
bool LaidOutPicture(const eng::SceneObject& o, const eng::Image& img, const Exempt& exempt) {
    if (img.sprite == "white" || img.sprite == "ring" || img.sprite == "glow" || img.sprite == "hand") return false;
    for (const eng::SceneObject* p = &o; p; p = p->parent())
        if (std::find(exempt.subtrees.begin(), exempt.subtrees.end(), p->name) != exempt.subtrees.end()) return false;
    return true;
}

bool IsAncestor(const eng::SceneObject* a, const eng::SceneObject* b) {
    for (const eng::SceneObject* o = b->parent(); o; o = o->parent())
        if (o == a) return true;
    return false;
}

bool Inside(const eng::Rect& in, const eng::Rect& out) {
    return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.w <= out.x + out.w + 0.5f &&
           in.y + in.h <= out.y + out.h + 0.5f;
}



struct Element {
    const eng::SceneObject* obj;
    eng::Rect rect;
    const eng::Text* text;  // or null for a control or a picture
    float pixelsPerUnit;
    bool dimmed = false;  // seen through a shade drawn over it
};

// What the player sees over the topmost full-screen backdrop: shown texts and controls.
std::vector<Element> ShownElements(eng::Scene& scene, Size screen, const Exempt& exempt) {
    auto& ui = scene.System<eng::UiSystem>();
    ui.Layout(scene);
    const std::vector<eng::UiNode>& nodes = ui.DrawOrder();
    // The topmost opaque backdrop hides all before it; the topmost see-through one above that
    // dims what lies between.
    std::size_t from = 0, shade = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const eng::UiNode& n = nodes[i];
        const eng::Rect& r = n.rect;
        const bool full = r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= screen.w - 0.5f && r.y + r.h >= screen.h - 0.5f;
        const auto* img = Enabled<eng::Image>(*n.object);
        if (!full || !img || !n.takesInput) continue;
        const float a = n.alpha * img->color.a;
        if (a >= 0.98f) from = shade = i + 1;
        else if (a >= 0.5f) shade = i + 1;
    }
    std::vector<Element> out;
    for (std::size_t i = from; i < nodes.size(); ++i) {
        const eng::UiNode& n = nodes[i];
        if (n.alpha < 0.05f) continue;
        const auto* text = Enabled<eng::Text>(*n.object);
        const bool control = Enabled<eng::Button>(*n.object) || Enabled<eng::Slider>(*n.object);
        const bool dimmed = i < shade;
        if (text && !text->text.empty() && text->color.a > 0) out.push_back({n.object, n.rect, text, n.pixelsPerUnit.y, dimmed});
        else if (control) out.push_back({n.object, n.rect, nullptr, n.pixelsPerUnit.y, dimmed});
        else if (const auto* img = Enabled<eng::Image>(*n.object);
                 img && img->color.a * n.alpha >= 0.05f && LaidOutPicture(*n.object, *img, exempt))
            out.push_back({n.object, n.rect, nullptr, n.pixelsPerUnit.y, dimmed});
    }
    return out;
}

// Room a text leaves inside the card or backing it is drawn on, each side: clear of the
// card's rounded ends, a quarter of its height and at most 8 canvas units.
constexpr float kCardMargin = 8;

// Where the renderer puts a text's lines: wrapped at its box's width, aligned in it, centred
// in it from top to bottom.
eng::Rect DrawnText(const eng::Text& t, const eng::Rect& r, float px) {
    const eng::Font& font = t.bold ? eng::Font::Bold() : eng::Font::Default();
    const eng::Vec2 size = font.Measure(t.text, px, r.w);
    float x = r.x;
    if (t.align == eng::TextAlign::Center) x = r.x + (r.w - size.x) * 0.5f;
    else if (t.align == eng::TextAlign::Right) x = r.x + r.w - size.x;
    return {x, r.y + (r.h - size.y) * 0.5f, size.x, size.y};
}

// The card a text is drawn on: its own backing, else the topmost picture drawn before it that
// holds its whole box.
const Element* CardUnder(const std::vector<Element>& shown, std::size_t i) {
    if (Enabled<eng::Image>(*shown[i].obj)) return &shown[i];
    for (std::size_t k = i; k-- > 0;) {
        const Element& c = shown[k];
        if (!c.text && Enabled<eng::Image>(*c.obj) && Inside(shown[i].rect, c.rect)) return &c;
    }
    return nullptr;
}

// Whether e is drawn wholly on a picture (a dialog's card) that is not dimmed itself.
bool OnACard(const std::vector<Element>& shown, const Element& e) {
    for (const Element& c : shown)
        if (&c != &e && !c.dimmed && !c.text && !Enabled<eng::Button>(*c.obj) && Enabled<eng::Image>(*c.obj) &&
            Inside(e.rect, c.rect) && (c.rect.w > e.rect.w + 0.5f || c.rect.h > e.rect.h + 0.5f))
            return true;
    return false;
}

}  // namespace

std::vector<std::string> Faults(eng::Scene& scene, Size screen, const Exempt& exempt) {
    std::vector<std::string> faults;
    const std::vector<Element> shown = ShownElements(scene, screen, exempt);
    const eng::Rect whole{0, 0, float(screen.w), float(screen.h)};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Element& e = shown[i];
        const eng::Rect& r = e.rect;
        if (r.x < -1 || r.y < -1 || r.x + r.w > whole.w + 1 || r.y + r.h > whole.h + 1)
            faults.push_back(PathOf(e.obj) + " leaves the screen: " + Str(r));
        if (!e.text) continue;
        const eng::Text& t = *e.text;
        const std::string what = PathOf(e.obj) + " \"" + t.text + "\"";
        const eng::Font& font = t.bold ? eng::Font::Bold() : eng::Font::Default();
        const float px = t.fontSize * e.pixelsPerUnit;
        std::istringstream words(t.text);
        for (std::string w; words >> w;)
            if (font.Measure(w, px).x > r.w + 1) faults.push_back(what + ": the word \"" + w + "\" is wider than its box");
        const eng::Rect drawn = DrawnText(t, r, px);
        if (drawn.h > r.h + 1)
            faults.push_back(what + " is " + std::to_string(drawn.h) + " px high in a box " + std::to_string(r.h) + " px high");
        if (const Element* card = CardUnder(shown, i)) {
            const eng::Rect& c = card->rect;
            const float m = std::min(kCardMargin * e.pixelsPerUnit, c.h / 4);
            if (drawn.x < c.x + m - 1 || drawn.x + drawn.w > c.x + c.w - m + 1)
                faults.push_back(what + " " + Str(drawn) + " runs to the edges of " + PathOf(card->obj) + " " + Str(c));
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Element &a = shown[i], &b = shown[j];
            if (IsAncestor(a.obj, b.obj) || IsAncestor(b.obj, a.obj)) continue;
            if (!a.text && Inside(b.rect, a.rect)) continue;  // b sits on the card a
            if (a.dimmed != b.dimmed) {
                // Only bare texts and controls laid on a shade clash with what shows through it.
                const Element& top = a.dimmed ? b : a;
                const bool bare = (top.text || !Enabled<eng::Image>(*top.obj) || Enabled<eng::Button>(*top.obj)) &&
                                  !OnACard(shown, top);
                if (!bare) continue;
            }
            if (Overlap(a.rect, b.rect) > 0)
                faults.push_back(PathOf(a.obj) + " " + Str(a.rect) + " overlaps " + PathOf(b.obj) + " " + Str(b.rect));
        }
    return faults;
}

}  // namespace overlap
