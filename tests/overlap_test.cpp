// Every screen of the block-shape puzzle at the window shapes it is played in: no two shown
// texts or controls overlap, no text leaves its box (or crowds the backing it sits on), and
// nothing shown leaves the screen. The offered shapes stay in slots of their own, clear of
// the header and of the board.
//
// Overlaps allowed on purpose, and only these:
// - an element and what lies inside it: a label or icon inside its own button, the children
//   of a card or panel over it (one is an ancestor of the other), and whatever is drawn wholly
//   on a card or backing drawn before it (a status line on its backing, a score on its card);
// - anything under an opaque full-screen backdrop (a screen that takes the touches) against
//   what is drawn over it, which hides it; under a see-through shade, what shows through
//   against a dialog's card and what sits on that card (the shade dims the screen behind a
//   question), but not against bare texts and controls laid on the shade itself;
// - pictures that point at the board rather than sit in the layout: the tutorial hands, the
//   power-up's row arrows, the celebration's glow and stars, a charge ring over its disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/StackriseServicesScreens.h"
#include "support/SceneHarness.h"
#include "support/Offscreen.h"
#include "support/StackriseFixtures.h"

namespace {

using Prefs = std::vector<std::pair<std::string, int>>;
// Long numbers everywhere a number shows.
const Prefs kReturning = {{PrefKeys::HighScoreSt, 99999}, {PrefKeys::Stage, 98}, {PrefKeys::HighScore, 99999},
                          {PrefKeys::HighScoreB, 99999}};

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{540, 960}, {768, 1024}, {1280, 720}, {360, 640}};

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
bool LaidOutPicture(const eng::SceneObject& o, const eng::Image& img) {
    if (img.sprite == "white" || img.sprite == "ring" || img.sprite == "glow" || img.sprite == "hand") return false;
    for (const eng::SceneObject* p = &o; p; p = p->parent())
        if (p->name == "arrows" || p->name == "lvlCompParts") return false;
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

float Overlap(const eng::Rect& a, const eng::Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f ? w * h : 0;
}

std::string Str(const eng::Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << " " << r.w << " x " << r.h << ")";
    return s.str();
}

struct Element {
    const eng::SceneObject* obj;
    eng::Rect rect;
    const eng::Text* text;  // or null for a control or a picture
    float pixelsPerUnit;
    bool dimmed = false;  // seen through a shade drawn over it
};

// What the player sees over the topmost full-screen backdrop: shown texts and controls.
std::vector<Element> ShownElements(eng::Scene& scene, Size screen) {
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
                 img && img->color.a * n.alpha >= 0.05f && LaidOutPicture(*n.object, *img))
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

std::vector<std::string> Faults(eng::Scene& scene, Size screen) {
    std::vector<std::string> faults;
    const std::vector<Element> shown = ShownElements(scene, screen);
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

// The offered shapes on screen: each inside its own slot, clear of the header above, the
// board below and each other.
std::vector<std::string> OfferFaults(SceneHarness& h, Size screen) {
    std::vector<std::string> faults;
    eng::Camera* cam = eng::Camera::Main(*h.engine.activeScene());
    const eng::Vec2 px(float(screen.w), float(screen.h));
    auto* bar = h.Comp<eng::RectTransform>("TopBar");
    const float headerBottom = bar ? bar->screenRect.y : float(screen.h);
    // The board's top row, with the cubes' own size.
    const float boardTop = cam->WorldToScreenPoint({2.5f, 0.0f, 8.5f}, px).y;
    std::vector<std::pair<std::string, eng::Rect>> boxes;
    for (BlockParent* t : h.sc().CurrMinos) {
        if (!t->OnDisplay()) continue;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (eng::Transform* c : t->childs) {
            const eng::Vec3 p = c->position();
            const float half = 0.5f * c->lossyScale().x;
            for (float dx : {-half, half})
                for (float dz : {-half, half}) {
                    const eng::Vec3 s = cam->WorldToScreenPoint(p + eng::Vec3(dx, 0, dz), px);
                    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
                }
        }
        const std::string name = t->gameObject().name;
        const eng::Rect box{x0, y0, x1 - x0, y1 - y0};
        if (y1 > headerBottom - 2) faults.push_back(name + " " + Str(box) + " touches the header at " + std::to_string(headerBottom));
        if (y0 < boardTop + 2) faults.push_back(name + " " + Str(box) + " reaches the board at " + std::to_string(boardTop));
        if (x0 < 0 || x1 > px.x) faults.push_back(name + " " + Str(box) + " leaves the screen");
        for (auto& [other, ob] : boxes)
            if (Overlap(box, ob) > 0 || std::abs(box.Center().x - ob.Center().x) < 5)
                faults.push_back(name + " " + Str(box) + " shares a slot with " + other + " " + Str(ob));
        boxes.emplace_back(name, box);
    }
    return faults;
}

void Resize(SceneHarness& h, Size s) {
    h.engine.QueueEvent({plat::InputEvent::Type::Resized, 0, 0, 0, s.w, s.h});
    h.Step();
}

void Lose(SceneHarness& h) {
    if (h.bm().staticMode) h.bm().NoFitEnd();
    else h.bm().TopEnd();
    h.StepSeconds(1.6);
}

void Caption(SceneHarness& h, int handed) {
    h.bm().handed = handed;
    h.bm().Tuto();
    h.StepSeconds(1.0);
}

// A floating caption where the game puts it.
void Float(SceneHarness& h, const char* text, eng::Vec3 at, eng::Vec2 box) {
    eng::Text* t = h.bm().comboTxt;
    eng::SceneObject& caption = t->gameObject();
    caption.SetActive(false);
    caption.parent()->transform.SetPosition(at);
    caption.GetComponent<eng::RectTransform>()->sizeDelta = box;
    t->text = text;
    caption.SetActive(true);
    h.StepSeconds(0.4);
}

StackriseServicesScreens& Services(SceneHarness& h) {
    return *h.Obj("ServicesCanvas")->GetComponent<StackriseServicesScreens>();
}

struct Screen {
    const char* name;
    Prefs stored;
    std::function<void(SceneHarness&)> reach;
    const char* scene = "Stackrise";
};

std::vector<Screen> Screens() {
    const auto show = [](const char* o) { return [o](SceneHarness& h) { h.StepSeconds(1.2); h.Obj(o)->SetActive(true); h.Step(); }; };
    return {
        {"first launch, first tutorial caption", {}, [](SceneHarness& h) { h.StepSeconds(1.5); }},
        {"tutorial, second caption", {}, [](SceneHarness& h) { h.StepSeconds(1.0); Caption(h, 2); }},
        {"tutorial, third caption", {}, [](SceneHarness& h) { h.StepSeconds(1.0); Caption(h, 3); }},
        {"tutorial, ready", {}, [](SceneHarness& h) { h.StepSeconds(1.0); Caption(h, 4); }},
        {"static tutorial, third caption", {{PrefKeys::Stage, 3}},
         [](SceneHarness& h) { StartGame(h, "StatcMode"); Caption(h, 3); }},
        {"mismatch hint with the power-up ready", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             h.bm().PwrTuto();
             for (int i = 0; i < 6; ++i) h.bm().RowPowerupAdd();
             h.bm().tutoTxt->gameObject().SetActive(true);
             h.bm().tutoTxt->text = "Draw same shapes with same rotation";
             h.bm().nomTuto->SetActive(true);
             h.StepSeconds(0.5);
         }},
        {"home", kReturning, [](SceneHarness& h) { h.StepSeconds(4.0); }},
        {"home with the sign-in toast", kReturning,
         [](SceneHarness& h) {
             h.StepSeconds(1.2);
             h.sc().infoTxt->text = "Google Play Games not connected";
             h.Step(2);
         }},
        {"options", kReturning, show("OptionsPanel")},
        {"credits", kReturning, show("CreditsPanel")},
        {"erase question", kReturning, show("PrefsDeletePanel")},
        {"rate panel", kReturning, show("RateUI")},
        {"achievements", kReturning, [](SceneHarness& h) { h.StepSeconds(4.0); Services(h).ShowAchievements(); h.Step(); }},
        {"leaderboards", kReturning, [](SceneHarness& h) { h.StepSeconds(4.0); Services(h).ShowLeaderboards(); h.Step(); }},
        {"rating prompt", kReturning,
         [](SceneHarness& h) { h.StepSeconds(4.0); Services(h).ShowReviewPrompt([](int) {}); h.Step(); }},
        {"rising game", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             h.sc().ProgressSlider->SetMaxValue(290);
             h.sc().ProgressSlider->SetValue(285);
             h.bm().nxtLvlTxt->text = "285/290";
             h.bm().scoreTxt->text = "99999";
             h.StepSeconds(3.0);
         }},
        {"rising game with the sign-in toast", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             h.sc().infoTxt->text = "Google Play Games not connected";
             h.Step(2);
         }},
        {"rising game by night, power-up ready", kReturning,
         [](SceneHarness& h) {
             h.Step();
             h.bm().nightModeSwitch();
             StartGame(h, "EndlessMode");
             for (int i = 0; i < 6; ++i) h.bm().RowPowerupAdd();
             h.StepSeconds(1.0);
         }},
        {"static game", kReturning, [](SceneHarness& h) { StartGame(h, "StatcMode"); h.StepSeconds(3.0); }},
        {"levels game", kReturning, [](SceneHarness& h) { StartGame(h, "LevelsMode"); h.StepSeconds(3.0); }},
        {"long shapes on offer", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             SetOffer(h, {27, 26, 31});
             h.StepSeconds(1.0);
         }},
        {"tall shapes on offer", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             SetOffer(h, {10, 29, 27});
             h.StepSeconds(1.0);
         }},
        {"power-up armed", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             for (int i = 0; i < 6; ++i) h.bm().RowPowerupAdd();
             h.Tap("pwrButton");
             h.StepSeconds(0.5);
         }},
        {"combo over the bottom row", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             for (int i = 0; i < 6; ++i) h.bm().RowPowerupAdd();
             Float(h, "Combo x7", {2.5f, 0, 0}, {208 + 15 * 7, 99 + 7});
         }},
        {"combo under the offer", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             Float(h, "Combo x2", {2.5f, 0, 8}, {238, 101});
         }},
        {"stage caption", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             Float(h, "Stage 12 Completed", {2.5f, 0, 4.5f}, {208, 99});
         }},
        {"end screen, rising loss with the revive offer", kReturning,
         [](SceneHarness& h) { StartGame(h, "EndlessMode"); Lose(h); }},
        {"end screen, static loss with the revive offer", kReturning,
         [](SceneHarness& h) { StartGame(h, "StatcMode"); Lose(h); }},
        {"end screen, revive declined", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             Lose(h);
             h.Tap("ContinueEnd");
             h.StepSeconds(1.0);
         }},
        {"end screen, stage completed", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             eng::Slider& bar = *h.sc().ProgressSlider;
             bar.SetValue(bar.maxValue);
             h.bm().StageAdd();
             h.StepSeconds(2.0);
         }},
        {"home with games to continue", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             h.bm().Score = 99999;
             h.bm().SaveGame();
             h.Back();
             h.StepSeconds(1.0);
             StartGame(h, "StatcMode");
             h.bm().SaveGame();
             h.Back();
             h.StepSeconds(1.0);
         }},
        {"locked cube named, low on the board", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             LayBoard(h, {"oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oobooo"});
             h.bm().blackCount = 1;
             h.StepSeconds(0.5);
         }},
        {"locked cube named, at the top", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             LayBoard(h, {"oooboo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo"});
             h.bm().blackCount = 1;
             h.StepSeconds(0.5);
         }},
        {"end screen, level completed", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "LevelsMode");
             h.bm().reviveButton->SetActive(false);
             h.bm().restButton->SetActive(true);
             h.bm().LvlsTxt->text = "999";
             h.sc().LvlComp();
             h.StepSeconds(2.0);
         }},
        {"other board, home", kReturning, [](SceneHarness& h) { h.StepSeconds(2.0); }, "BlockCutErase"},
        {"other board, game", kReturning, [](SceneHarness& h) { StartGame(h, "StatcMode"); h.StepSeconds(2.0); },
         "BlockCutErase"},
    };
}

// With STACKRISE_LAYOUT_SHOTS set to a folder, each screen is also drawn there as a PNG,
// for looking at the layouts (not part of the verdict).
void Shoot(SceneHarness& h, const Screen& screen, Size size) {
    const char* dir = std::getenv("STACKRISE_LAYOUT_SHOTS");
    if (!dir || !*dir) return;
    auto platform = OffscreenPlatform(size.w, size.h);
    eng::Renderer renderer(*platform, eng::SpriteAtlas(h.engine.content().pictures()));
    renderer.Render(*h.engine.activeScene());
    std::vector<std::uint8_t> rgba;
    int w = 0, hh = 0;
    ASSERT_TRUE(renderer.ReadPixels(rgba, w, hh));
    std::string name = screen.name;
    for (char& c : name)
        if (c == ' ' || c == ',') c = '_';
    std::string error;
    EXPECT_TRUE(eng::WritePng(std::string(dir) + "/" + name + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png",
                              rgba, w, hh, &error)) << error;
}

}  // namespace

TEST(Overlap, NoScreenOfThePuzzleOverlapsItselfAtAnySupportedSize) {
    for (const Screen& screen : Screens()) {
        for (Size size : kSizes) {
            SceneHarness h(screen.scene, 3, screen.stored);
            Resize(h, size);
            screen.reach(h);
            const std::string where = std::string(screen.name) + " at " + std::to_string(size.w) + " x " +
                                      std::to_string(size.h);
            ASSERT_TRUE(h.sc().aspRatio == float(size.w) / size.h) << where << ": not laid out for the size";
            for (const std::string& f : Faults(*h.engine.activeScene(), size)) ADD_FAILURE() << where << ": " << f;
            if (h.sc().gameplayStart)
                for (const std::string& f : OfferFaults(h, size)) ADD_FAILURE() << where << ": " << f;
            Shoot(h, screen, size);
        }
    }
}
