// Screen controls: canvas scaling and anchored layout across aspect ratios, which control a
// touch lands on (buttons, fade panels, blocking panels, canvas order), and slider values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace {

using eng::Rect;
using eng::SceneObject;
using eng::Vec2;
using Type = plat::InputEvent::Type;

// A scene of controls on a screen of a given size, laid out by one frame.
class UiHarness {
public:
    UiHarness(int width, int height, std::function<void(eng::Scene&)> build) {
        engine.RegisterScene("Ui", [build](eng::Scene& s) {
            s.System<eng::UiSystem>();
            build(s);
        });
        engine.LoadSceneNow("Ui");
        plat::InputEvent resize;
        resize.type = Type::Resized;
        resize.width = width;
        resize.height = height;
        engine.QueueEvent(resize);
        engine.StepFrame();
    }
    eng::Scene& scene() { return *engine.activeScene(); }
    eng::UiSystem& ui() { return scene().System<eng::UiSystem>(); }
    SceneObject& Obj(const char* name) { return *scene().FindAny(name); }
    bool Send(Type type, float x, float y) {
        plat::InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        return ui().HandlePointer(scene(), e);
    }
    bool Send(Type type, Vec2 p) { return Send(type, p.x, p.y); }
    Vec2 CentreOf(const char* name) { return *ui().ScreenPointOf(Obj(name)); }
    void Frame() { engine.StepFrame(); }

    eng::Engine engine;
};

SceneObject* Control(eng::Scene& s, const char* name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 pivot, Vec2 pos, Vec2 size) {
    SceneObject* o = s.CreateObject(name, parent);
    auto* rt = o->AddComponent<eng::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

SceneObject* MakeCanvas(eng::Scene& s, const char* name, int order = 0, float match = 0.5f) {
    SceneObject* o = s.CreateObject(name);
    auto* c = o->AddComponent<eng::Canvas>();
    c->sortingOrder = order;
    c->matchWidthOrHeight = match;
    return o;
}

SceneObject* Stretched(eng::Scene& s, const char* name, SceneObject* parent, Vec2 inset = {0, 0}) {
    return Control(s, name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, inset);
}

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    const float tol = 1e-3f * std::max(1.0f, std::max(w, h));
    EXPECT_NEAR(r.x, x, tol) << what;
    EXPECT_NEAR(r.y, y, tol) << what;
    EXPECT_NEAR(r.w, w, tol) << what;
    EXPECT_NEAR(r.h, h, tol) << what;
}

// --- layout -----------------------------------------------------------------------------

struct ScreenCase {
    int w, h;
    float match;
    float scale;  // expected canvas units to pixels for the 540 x 960 reference
};

TEST(UiLayout, AnchorsHoldAcrossAspectRatios) {
    const std::vector<ScreenCase> cases = {
        {540, 960, 0.5f, 1.0f},
        // Log-space blend: the geometric mean of the width and height ratios.
        {1080, 1620, 0.5f, std::sqrt(2.0f * 1.6875f)},
        {1920, 1080, 0.0f, 1920.0f / 540.0f},
        {1920, 1080, 1.0f, 1080.0f / 960.0f},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match);
        UiHarness h(c.w, c.h, [&](eng::Scene& s) {
            SceneObject* canvas = MakeCanvas(s, "Canvas", 0, c.match);
            Control(s, "Bar", canvas, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100});
            Control(s, "Corner", canvas, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {120, 80});
            Control(s, "Panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
            SceneObject* small = Control(s, "Small", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
            small->GetComponent<eng::RectTransform>()->scale = {0.5f, 0.5f};
            Stretched(s, "Inner", small, {-20, -20});
        });
        const float W = static_cast<float>(c.w), H = static_cast<float>(c.h), k = c.scale;
        auto* canvas = h.Obj("Canvas").GetComponent<eng::Canvas>();
        EXPECT_NEAR(canvas->scaleFactor, k, 1e-4f) << what;
        EXPECT_NEAR(canvas->size.x, W / k, 1e-2f) << what;
        EXPECT_NEAR(canvas->size.y, H / k, 1e-2f) << what;
        auto rect = [&](const char* n) { return h.Obj(n).GetComponent<eng::RectTransform>()->screenRect; };
        ExpectRect(rect("Bar"), 0, 0, W, 100 * k, what + " bar");
        ExpectRect(rect("Corner"), W - 140 * k, H - 110 * k, 120 * k, 80 * k, what + " corner");
        ExpectRect(rect("Panel"), (W - 400 * k) / 2, (H - 300 * k) / 2, 400 * k, 300 * k, what + " panel");
        // Scaled about its pivot; the child inherits the scale, its inset too.
        ExpectRect(rect("Small"), (W - 200 * k) / 2, (H - 150 * k) / 2, 200 * k, 150 * k, what + " scaled");
        ExpectRect(rect("Inner"), (W - 190 * k) / 2, (H - 140 * k) / 2, 190 * k, 140 * k, what + " inner");
    }
}

// The layout keeps each canvas's objects between frames: what is added, moved, given a
// control or destroyed after the first layout is laid out (and hit) from the next one.
TEST(UiLayout, ObjectsAndControlsChangedAfterALayoutAreLaidOutNext) {
    UiHarness h(540, 960, [](eng::Scene& s) {
        SceneObject* canvas = MakeCanvas(s, "Canvas");
        Control(s, "Left", canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
        Control(s, "Right", canvas, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {100, 100});
        Control(s, "Label", canvas, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20});
    });
    eng::Scene& s = h.scene();
    auto rect = [&](const char* n) { return h.Obj(n).GetComponent<eng::RectTransform>()->screenRect; };
    ExpectRect(rect("Label"), 10, 10, 20, 20, "first layout");
    EXPECT_FALSE(h.Send(Type::PointerDown, 20, 20)) << "a bare label takes no touch";
    h.Send(Type::PointerUp, 20, 20);

    h.Obj("Label").SetParent(&h.Obj("Right"));
    h.Frame();
    ExpectRect(rect("Label"), 450, 10, 20, 20, "moved under another parent");
    h.Obj("Label").AddComponent<eng::Button>();
    Control(s, "Late", &h.Obj("Left"), {0, 0}, {0, 0}, {0, 0}, {50, 50}, {10, 10});
    h.Frame();
    ExpectRect(rect("Late"), 50, 50, 10, 10, "made after the first layout");
    EXPECT_TRUE(h.Send(Type::PointerDown, 460, 20)) << "a button added later takes touches";
    h.Send(Type::PointerUp, 460, 20);

    h.Obj("Right").Destroy();
    h.Frame();
    for (const auto& n : h.ui().DrawOrder()) EXPECT_NE(n.object->name, "Label") << "destroyed with its parent";
    EXPECT_FALSE(h.Send(Type::PointerDown, 460, 20));
}

TEST(UiLayout, ResizeRelaysOutNextFrame) {
    UiHarness h(540, 960, [](eng::Scene& s) {
        Control(s, "Corner", MakeCanvas(s, "Canvas"), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
    });
    EXPECT_EQ(h.CentreOf("Corner"), Vec2(490, 910));
    plat::InputEvent resize;
    resize.type = Type::Resized;
    resize.width = 960;
    resize.height = 540;
    h.engine.QueueEvent(resize);
    h.Frame();
    // Turned on its side: same area, so the blended scale stays 1; the corner follows the corner.
    ExpectRect(h.Obj("Corner").GetComponent<eng::RectTransform>()->screenRect, 860, 440, 100, 100, "landscape");
}

// --- touches ----------------------------------------------------------------------------

struct Clicks {
    int play = 0, off = 0, overlay = 0, hidden = 0;
};

// Portrait 540 x 960 at scale 1, so pixels are canvas units:
//   Play (centre, 200 x 100) with a label and an icon; Off (bottom-left, not interactable);
//   Hidden (top-left, switched off); Overlay, a full-screen fade panel at alpha 0 holding
//   OverlayButton (top-right); and on a higher canvas made first, a switched-off Blocker.
UiHarness MenuScene(Clicks& clicks) {
    return UiHarness(540, 960, [&clicks](eng::Scene& s) {
        SceneObject* popup = MakeCanvas(s, "Popup", 5);
        SceneObject* blocker = Stretched(s, "Blocker", popup);
        blocker->AddComponent<eng::FadePanel>();
        blocker->SetActive(false);

        SceneObject* canvas = MakeCanvas(s, "Canvas", 0);
        Stretched(s, "Background", canvas)->AddComponent<eng::Image>();  // a picture, not a target
        SceneObject* play = Control(s, "Play", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
        play->AddComponent<eng::Button>()->onClick = [&clicks] { ++clicks.play; };
        Stretched(s, "Label", play)->AddComponent<eng::Text>()->text = "PLAY";
        SceneObject* icon = Control(s, "Icon", play, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {40, 40});
        icon->AddComponent<eng::Image>()->raycastTarget = true;

        SceneObject* off = Control(s, "Off", canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
        auto* offButton = off->AddComponent<eng::Button>();
        offButton->interactable = false;
        offButton->onClick = [&clicks] { ++clicks.off; };

        SceneObject* hidden = Control(s, "Hidden", canvas, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100});
        hidden->AddComponent<eng::Button>()->onClick = [&clicks] { ++clicks.hidden; };
        hidden->SetActive(false);

        SceneObject* overlay = Stretched(s, "Overlay", canvas);
        overlay->AddComponent<eng::FadePanel>()->alpha = 0;
        SceneObject* ob = Control(s, "OverlayButton", overlay, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
        ob->AddComponent<eng::Button>()->onClick = [&clicks] { ++clicks.overlay; };
    });
}

TEST(UiPointer, ButtonClicksWhenReleasedOverIt) {
    Clicks clicks;
    UiHarness h = MenuScene(clicks);
    auto* play = h.Obj("Play").GetComponent<eng::Button>();
    const Vec2 centre = h.CentreOf("Play");
    EXPECT_EQ(centre, Vec2(270, 480));

    EXPECT_TRUE(h.Send(Type::PointerDown, centre));
    EXPECT_TRUE(play->pressed);
    EXPECT_EQ(h.ui().pressedButton(), play);
    EXPECT_TRUE(h.Send(Type::PointerMove, centre + Vec2(30, 10)));
    EXPECT_EQ(clicks.play, 0) << "the click waits for the release";
    EXPECT_TRUE(h.Send(Type::PointerUp, centre + Vec2(30, 10)));
    EXPECT_EQ(clicks.play, 1);
    EXPECT_FALSE(play->pressed);

    // Slid off before lifting: the UI keeps the touch but nothing is clicked.
    EXPECT_TRUE(h.Send(Type::PointerDown, centre));
    EXPECT_TRUE(h.Send(Type::PointerMove, 500, 100));
    EXPECT_TRUE(h.Send(Type::PointerUp, 500, 100));
    EXPECT_EQ(clicks.play, 1);
    EXPECT_FALSE(play->pressed);

    // The icon is the topmost target; it presses the button it belongs to.
    EXPECT_EQ(h.ui().ControlUnder(h.scene(), h.CentreOf("Icon")), &h.Obj("Icon"));
    EXPECT_TRUE(h.Send(Type::PointerDown, h.CentreOf("Icon")));
    EXPECT_TRUE(h.Send(Type::PointerUp, h.CentreOf("Icon")));
    EXPECT_EQ(clicks.play, 2);
}

// A control's rectangle holds its edges: a finger exactly on the border presses it, one
// pixel past the border does not.
TEST(UiPointer, ATapOnAnyEdgeOfAButtonClicksItAndOnePixelBeyondMisses) {
    int clicks = 0;
    // 540 x 960 is the reference size, so canvas units are pixels: x 100 to 220, y 300 to 360.
    UiHarness h(540, 960, [&clicks](eng::Scene& s) {
        SceneObject* canvas = MakeCanvas(s, "Canvas");
        SceneObject* b = Control(s, "Edge", canvas, {0, 0}, {0, 0}, {0, 0}, {100, 300}, {120, 60});
        b->AddComponent<eng::Button>()->onClick = [&clicks] { ++clicks; };
    });
    ExpectRect(h.Obj("Edge").GetComponent<eng::RectTransform>()->screenRect, 100, 300, 120, 60, "button");
    struct Case {
        const char* what;
        Vec2 at;
        bool hits;
    };
    const Case cases[] = {
        {"left edge", {100, 330}, true},   {"one left of it", {99, 330}, false},
        {"right edge", {220, 330}, true},  {"one right of it", {221, 330}, false},
        {"bottom edge", {160, 300}, true}, {"one below it", {160, 299}, false},
        {"top edge", {160, 360}, true},    {"one above it", {160, 361}, false},
    };
    for (const Case& c : cases) {
        const int before = clicks;
        EXPECT_EQ(h.Send(Type::PointerDown, c.at), c.hits) << c.what;
        EXPECT_EQ(h.Send(Type::PointerUp, c.at), c.hits) << c.what;
        EXPECT_EQ(clicks - before, c.hits ? 1 : 0) << c.what;
    }
}

TEST(UiPointer, TouchesOffTheControlsGoToTheWorld) {
    Clicks clicks;
    UiHarness h = MenuScene(clicks);
    // Over the background picture only.
    EXPECT_FALSE(h.Send(Type::PointerDown, 400, 200));
    EXPECT_FALSE(h.Send(Type::PointerMove, h.CentreOf("Play")));
    EXPECT_FALSE(h.Send(Type::PointerUp, h.CentreOf("Play")));
    EXPECT_EQ(clicks.play, 0) << "a touch that began in the world never clicks";

    // A switched-off button is not there.
    EXPECT_FALSE(h.Send(Type::PointerDown, 50, 910));
    EXPECT_FALSE(h.Send(Type::PointerUp, 50, 910));
    // A disabled button still covers what lies under it, but does nothing.
    EXPECT_TRUE(h.Send(Type::PointerDown, 50, 50));
    EXPECT_FALSE(h.Obj("Off").GetComponent<eng::Button>()->pressed);
    EXPECT_TRUE(h.Send(Type::PointerUp, 50, 50));
    EXPECT_EQ(clicks.off + clicks.hidden, 0);
    // Other fingers are the world's.
    plat::InputEvent second;
    second.type = Type::PointerDown;
    second.pointer = 1;
    second.x = 270;
    second.y = 480;
    EXPECT_FALSE(h.ui().HandlePointer(h.scene(), second));
}

TEST(UiPointer, FadePanelDecidesWhetherItsContentsTakeTouches) {
    Clicks clicks;
    UiHarness h = MenuScene(clicks);
    auto* overlay = h.Obj("Overlay").GetComponent<eng::FadePanel>();
    const Vec2 corner = h.CentreOf("OverlayButton");
    auto tap = [&](Vec2 p) {
        h.Frame();  // lays out with the panel's new state
        const bool down = h.Send(Type::PointerDown, p);
        h.Send(Type::PointerUp, p);
        return down;
    };

    // Faded out: neither the panel nor its button is there.
    EXPECT_FALSE(tap(corner));
    EXPECT_EQ(clicks.overlay, 0);
    EXPECT_TRUE(tap(h.CentreOf("Play")));
    EXPECT_EQ(clicks.play, 1);

    // Shown: its button works, and the full-screen panel swallows the touch meant for Play.
    overlay->alpha = 0.4f;
    EXPECT_TRUE(tap(corner));
    EXPECT_EQ(clicks.overlay, 1);
    EXPECT_TRUE(tap(h.CentreOf("Play")));
    EXPECT_EQ(clicks.play, 1);
    EXPECT_EQ(h.ui().ControlUnder(h.scene(), h.CentreOf("Play")), &h.Obj("Overlay"));

    // Shown but not interactable: still swallows, its button does nothing.
    overlay->interactable = false;
    EXPECT_TRUE(tap(corner));
    EXPECT_EQ(clicks.overlay, 1);

    // Not blocking: touches pass through it and skip its contents.
    overlay->interactable = true;
    overlay->blocksRaycasts = false;
    EXPECT_FALSE(tap(corner));
    EXPECT_TRUE(tap(h.CentreOf("Play")));
    EXPECT_EQ(clicks.overlay, 1);
    EXPECT_EQ(clicks.play, 2);
}

TEST(UiPointer, HigherCanvasBlocksAndHiddenButtonsLetGo) {
    Clicks clicks;
    UiHarness h = MenuScene(clicks);
    const Vec2 centre = h.CentreOf("Play");

    // The popup canvas was made first but sorts above.
    h.Obj("Blocker").SetActive(true);
    h.Frame();
    EXPECT_EQ(h.ui().ControlUnder(h.scene(), centre), &h.Obj("Blocker"));
    EXPECT_TRUE(h.Send(Type::PointerDown, centre));
    EXPECT_TRUE(h.Send(Type::PointerUp, centre));
    EXPECT_EQ(clicks.play, 0);
    h.Obj("Blocker").SetActive(false);
    h.Frame();

    // Switched off under the finger: the press ends without a click.
    EXPECT_TRUE(h.Send(Type::PointerDown, centre));
    h.Obj("Play").SetActive(false);
    EXPECT_EQ(h.ui().pressedButton(), nullptr);
    h.Obj("Play").SetActive(true);
    EXPECT_TRUE(h.Send(Type::PointerUp, centre));
    EXPECT_EQ(clicks.play, 0);

    // Destroyed mid-press: no click, nothing left pointing at it.
    EXPECT_TRUE(h.Send(Type::PointerDown, centre));
    h.Obj("Play").Destroy();
    h.Frame();
    EXPECT_EQ(h.ui().pressedButton(), nullptr);
    EXPECT_TRUE(h.Send(Type::PointerUp, centre)) << "the touch began on the UI";
    EXPECT_EQ(clicks.play, 0);
}

TEST(UiQueries, ScreenPointsAndAlphas) {
    UiHarness h(540, 960, [](eng::Scene& s) {
        SceneObject* canvas = MakeCanvas(s, "Canvas");
        SceneObject* outer = Stretched(s, "Outer", canvas);
        outer->AddComponent<eng::FadePanel>()->alpha = 0.5f;
        SceneObject* inner = Control(s, "Inner", outer, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {40, 60});
        inner->AddComponent<eng::FadePanel>()->alpha = 0.5f;
        Control(s, "Leaf", inner, {1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        s.CreateObject("World");
    });
    EXPECT_EQ(h.CentreOf("Inner"), Vec2(30, 50));
    EXPECT_EQ(h.CentreOf("Leaf"), Vec2(50, 80));
    EXPECT_FALSE(h.ui().ScreenPointOf(h.Obj("World")).has_value());
    EXPECT_FLOAT_EQ(eng::UiSystem::EffectiveAlpha(h.Obj("Leaf")), 0.25f);
    EXPECT_FLOAT_EQ(eng::UiSystem::EffectiveAlpha(h.Obj("Outer")), 0.5f);
    EXPECT_FLOAT_EQ(eng::UiSystem::EffectiveAlpha(h.Obj("World")), 1.0f);
    // Back to front: parents before their children.
    std::vector<std::string> order;
    for (const auto& n : h.ui().DrawOrder()) order.push_back(n.object->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Canvas", "Outer", "Inner", "Leaf"}));
    EXPECT_FLOAT_EQ(h.ui().DrawOrder().back().alpha, 0.25f);
}

// --- slider and button ------------------------------------------------------------------

TEST(UiWidgets, SliderKeepsItsValueInRange) {
    struct Case {
        float min, max, set, newMax, expected;
    };
    const std::vector<Case> cases = {
        {0, 80, 40, 80, 40},     // inside
        {0, 80, 85, 80, 80},     // a coin beyond a full bar is lost
        {0, 80, -5, 80, 0},      // below the minimum
        {0, 260, 200, 100, 100}, // maximum lowered below the value
        {0, 80, 80, 90, 80},     // maximum raised: the value stays
    };
    for (const auto& c : cases) {
        eng::Slider s;
        s.minValue = c.min;
        s.maxValue = c.max;
        s.SetValue(c.set);
        s.SetMaxValue(c.newMax);
        EXPECT_FLOAT_EQ(s.value(), c.expected) << c.set << " in [" << c.min << ", " << c.max << "] then max " << c.newMax;
        EXPECT_FLOAT_EQ(s.normalized(), (c.expected - c.min) / (c.newMax - c.min));
    }
    eng::Slider empty;
    empty.maxValue = 0;
    empty.SetValue(3);
    EXPECT_FLOAT_EQ(empty.value(), 0);
    EXPECT_FLOAT_EQ(empty.normalized(), 0) << "an empty range must not divide by zero";
}

TEST(UiWidgets, ButtonClickHonoursInteractable) {
    eng::Button b;
    int n = 0;
    b.Click();  // no operation bound: nothing to call
    b.onClick = [&] { ++n; };
    b.Click();
    b.interactable = false;
    b.Click();
    EXPECT_EQ(n, 1);
}

}  // namespace
