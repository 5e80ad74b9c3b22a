// Each picture is a few signed-distance shapes filled on the canvas; the code is exact to the
// pixel the games show, so a change here changes every screen that uses the picture.
#include "game/common/CommonLooks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Content.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/PictureCanvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace looks {

using eng::Color;
using eng::Vec2;
using namespace eng::pic;

namespace {

const Color kWhite = Grey(1);

// The speaker stays on the left of the canvas, leaving the right side for the waves or the cross
// that the sound pictures add.
void DrawSpeaker(Canvas& c) {
    const Color w = Grey(1);
    c.Fill([](Vec2 p) { return RoundBox(p, {-0.55f, 0}, {0.17f, 0.24f}, 0.05f); }, w);
    c.Fill([](Vec2 p) {
        return Polygon(p, {{-0.45f, -0.24f}, {-0.05f, -0.62f}, {-0.05f, 0.62f}, {-0.45f, 0.24f}}) - 0.04f;
    }, w);
}

// Taking the smaller distance joins shapes, and the larger of one distance and another's negative
// cuts a hole. The point is turned in 45-degree steps instead of the tooth, so one box serves for
// all eight teeth.
float Gear(Vec2 p) {
    float d = Circle(p, Vec2(0), 0.62f);
    for (int i = 0; i < 8; ++i) {
        Vec2 q = Rotate(p, -45.0f * i);
        d = std::min(d, RoundBox(q, {0.72f, 0}, {0.2f, 0.15f}, 0.05f));
    }
    return std::max(d, -Circle(p, Vec2(0), 0.28f));
}

constexpr float kCubeHalf = 0.9f;
constexpr float kCubeRadius = 0.26f;

float CubeBody(Vec2 p) { return RoundBox(p, Vec2(0), Vec2(kCubeHalf), kCubeRadius); }

// A white cube face lit from the top left: a bevel band whose brightness follows the edge
// normal, over a face that darkens slightly toward the bottom. Tints keep their hue because
// the brightest parts stay near white.
void DrawCubeFace(Canvas& c, float brightness) {
    const float bevel = 0.16f;
    // y runs downward on the canvas, so two negative parts point to the top left.
    const Vec2 light = glm::normalize(Vec2(-1, -1.3f));
    // The fills go from the outside in, each covering the middle of the last. Adding to a distance
    // shrinks the shape: the half side goes from 0.9 to 0.87 to 0.74, which leaves the rim and
    // then the bevel visible.
    c.Fill(CubeBody, Solid(Grey(0.55f * brightness)));  // rim, shows as a thin dark edge
    c.Fill([](Vec2 p) { return CubeBody(p) + 0.03f; },
           [&](Vec2 p) {
               const float e = 1e-3f;
               // The difference of the distance on either side of the point gives the direction
               // out of the shape. Where it is zero there is no direction, and the guard below
               // avoids dividing by zero.
               Vec2 n(CubeBody(p + Vec2(e, 0)) - CubeBody(p - Vec2(e, 0)),
                      CubeBody(p + Vec2(0, e)) - CubeBody(p - Vec2(0, e)));
               float ln = glm::length(n);
               n = ln > 0 ? n / ln : Vec2(0);
               // The dot product runs from -1 to 1, so the bevel goes from 0.6 facing away from
               // the light to 1 facing it.
               float lit = 0.8f + 0.2f * glm::dot(n, light);
               return Grey(std::clamp(lit, 0.0f, 1.0f) * brightness);
           });
    c.Fill([=](Vec2 p) { return CubeBody(p) + bevel; },
           [=](Vec2 p) { return Grey((0.97f - 0.07f * (p.y + 1) * 0.5f) * brightness); });
    // A soft sheen across the top of the face.
    c.Fill([=](Vec2 p) { return RoundBox(p, Vec2(0, -0.45f), Vec2(0.6f, 0.14f), 0.14f); },
           Grey(1, 0.35f * brightness), 6);
}

// Digits as strokes on a 2-unit tall box centred on the origin.
std::vector<std::vector<Vec2>> DigitStrokes(int n) {
    switch (n) {
        case 1: return {{{-0.32f, -0.62f}, {0.05f, -1}, {0.05f, 1}}, {{-0.4f, 1}, {0.5f, 1}}};
        case 2: {
            // The sweep goes over the top of the digit and past 360 degrees to end at the lower
            // right, where the line to the foot takes over.
            auto top = Arc({0, -0.45f}, 0.5f, 190, 380);
            top.push_back({-0.5f, 1});
            top.push_back({0.55f, 1});
            return {top};
        }
        case 3: {
            auto upper = Arc({0, -0.5f}, 0.45f, 200, 450);
            auto lower = Arc({0, 0.48f}, 0.52f, -90, 160);
            return {upper, lower};
        }
        // One unbroken stroke: up the stem, down the slant to the left, then back across the stem.
        case 4: return {{{0.25f, 1}, {0.25f, -1}, {-0.55f, 0.38f}, {0.6f, 0.38f}}};
        case 5: {
            std::vector<Vec2> s{{0.5f, -1}, {-0.38f, -1}, {-0.45f, -0.08f}};
            auto bowl = Arc({0.0f, 0.4f}, 0.58f, -125, 145);
            // The bowl starts near (-0.33, -0.08), close to the last corner at (-0.45, -0.08), so
            // joining them in one stroke leaves no gap.
            s.insert(s.end(), bowl.begin(), bowl.end());
            return {s};
        }
    }
    return {};
}

// The 2-unit digit shrinks to 0.84 tall, and the stroke's half width of 0.085 is applied after
// that, so it is not scaled. A number outside 1 to 5 has no strokes; the distance then stays huge
// and no mark is drawn.
void DrawDigit(Canvas& c, int n) {
    const Color kMark = Grey(0.22f);
    auto strokes = DigitStrokes(n);
    const float scale = 0.42f, half = 0.085f;
    for (auto& s : strokes)
        for (auto& p : s) p *= scale;
    c.Fill([=](Vec2 p) {
        float d = 1e9f;
        for (auto& s : strokes) d = std::min(d, Stroke(p, s, half));
        return d;
    }, kMark);
}

float HandShape(Vec2 p) {
    float d = Segment(p, {-0.16f, -0.6f}, {-0.16f, 0.15f}, 0.16f);                  // index finger
    d = std::min(d, RoundBox(p, {0.08f, 0.46f}, {0.4f, 0.36f}, 0.22f));              // palm
    d = std::min(d, Segment(p, {0.1f, 0.1f}, {0.1f, 0.2f}, 0.14f));                  // curled fingers
    d = std::min(d, Segment(p, {0.33f, 0.14f}, {0.33f, 0.24f}, 0.13f));
    d = std::min(d, Segment(p, {0.52f, 0.2f}, {0.52f, 0.3f}, 0.11f));
    d = std::min(d, Segment(p, {-0.26f, 0.5f}, {-0.58f, 0.18f}, 0.13f));             // thumb
    return d;
}

}  // namespace

// dir must have length 1, or len and halfWidth are stretched with it. For a tip at (0.85, 0),
// direction (1, 0), length 0.7 and half width 0.6, the back corners are (0.15, 0.6) and (0.15,
// -0.6).
std::vector<Vec2> ArrowHead(Vec2 tip, Vec2 dir, float len, float halfWidth) {
    Vec2 side(-dir.y, dir.x);
    Vec2 base = tip - dir * len;
    return {tip, base + side * halfWidth, base - side * halfWidth};
}

// A distance far below zero counts as inside everywhere, so the whole canvas fills with no soft
// edge.
void White(Canvas& c) { c.Fill([](Vec2) { return -1e3f; }, kWhite); }

void Panel(Canvas& c) { c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(0.97f), 0.3f); }, kWhite); }

// The half width of 3.94 needs a canvas four times as wide as it is high, such as the 256 by 64 in
// the shared table. A radius equal to the half height makes the ends full half circles.
void Bar(Canvas& c) { c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(3.94f, 0.94f), 0.94f); }, kWhite); }

void Disc(Canvas& c) { c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 0.96f); }, kWhite); }

// The absolute value turns the disc's edge into a band, here from radius 0.83 to 0.97.
void Ring(Canvas& c) { c.Fill([](Vec2 p) { return std::abs(Circle(p, Vec2(0), 0.9f)) - 0.07f; }, kWhite); }

void Glow(Canvas& c) {
    c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 1.0f); }, [](Vec2 p) {
        // Opacity falls with the square: 1 at the centre, 0.25 at half the radius, 0 at the rim.
        // Without the cap, the square would rise again beyond the rim.
        float t = 1 - std::min(glm::length(p), 1.0f);
        return Grey(1, t * t);
    });
}

void Particle(Canvas& c) {
    c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 1.0f); },
           [](Vec2 p) { return Grey(1, 1 - Smooth(0.35f, 1.0f, glm::length(p))); });
}

void Arrow(Canvas& c) {
    c.Fill([](Vec2 p) { return Segment(p, {-0.75f, 0}, {0.2f, 0}, 0.14f); }, kWhite);
    c.Fill([](Vec2 p) { return Polygon(p, ArrowHead({0.85f, 0}, {1, 0}, 0.7f, 0.6f)) - 0.05f; }, kWhite);
}

void Star(Canvas& c) {
    c.Fill([](Vec2 p) { return Polygon(p, StarPoints({0, 0.08f}, 0.92f, 0.4f)) - 0.04f; }, kWhite);
}

void SoundOn(Canvas& c) {
    DrawSpeaker(c);
    c.Fill([](Vec2 p) {
        return std::min(ArcStroke(p, {-0.1f, 0}, 0.3f, -45, 45, 0.06f),
                        ArcStroke(p, {-0.1f, 0}, 0.58f, -48, 48, 0.06f));
    }, kWhite);
}

void SoundOff(Canvas& c) {
    DrawSpeaker(c);
    c.Fill([](Vec2 p) {
        return std::min(Segment(p, {0.18f, -0.26f}, {0.7f, 0.26f}, 0.07f),
                        Segment(p, {0.18f, 0.26f}, {0.7f, -0.26f}, 0.07f));
    }, kWhite);
}

void Home(Canvas& c) {
    c.Fill([](Vec2 p) {
        float roof = Polygon(p, {{0, -0.85f}, {0.85f, -0.05f}, {-0.85f, -0.05f}}) - 0.04f;
        float body = RoundBox(p, {0, 0.38f}, {0.55f, 0.45f}, 0.06f);
        float door = RoundBox(p, {0, 0.56f}, {0.16f, 0.3f}, 0.06f);
        // Roof and body are joined before the door is cut out. The door reaches y 0.86, just below
        // the body's foot at 0.83, so it is open at the bottom.
        return std::max(std::min(roof, body), -door);
    }, kWhite);
}

void Restart(Canvas& c) {
    const float r = 0.58f, endDeg = 235;
    c.Fill([=](Vec2 p) { return ArcStroke(p, Vec2(0), r, -35, endDeg, 0.12f); }, kWhite);
    float a = endDeg * kPi / 180;
    Vec2 end = r * Vec2(std::cos(a), std::sin(a));
    Vec2 dir(-std::sin(a), std::cos(a));  // the way the arc runs at its end
    c.Fill([=](Vec2 p) { return Polygon(p, ArrowHead(end + dir * 0.36f, dir, 0.44f, 0.32f)) - 0.02f; }, kWhite);
}

void Play(Canvas& c) {
    c.Fill([](Vec2 p) { return Polygon(p, {{-0.45f, -0.7f}, {0.72f, 0}, {-0.45f, 0.7f}}) - 0.1f; }, kWhite);
}

void Close(Canvas& c) {
    c.Fill([](Vec2 p) {
        return std::min(Segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.14f),
                        Segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.14f));
    }, kWhite);
}

void Settings(Canvas& c) { c.Fill(Gear, kWhite); }

void CubeFace(Canvas& c, float brightness) { DrawCubeFace(c, brightness); }

void NumberCube(Canvas& c, int n) {
    DrawCubeFace(c, 1.0f);
    DrawDigit(c, n);
}

void Hand(Canvas& c) {
    // The dark shape is 0.07 larger and drawn first, so the white hand on top leaves it showing as
    // an outline.
    c.Fill([](Vec2 p) { return HandShape(p) - 0.07f; }, Grey(0.15f));
    c.Fill(HandShape, Grey(1));
}

// Registers only the pictures asked for, so a scene names what it uses. An unknown name throws,
// and the names before it in the list have been added by then.
void AddShared(eng::Content& content, std::initializer_list<const char*> names) {
    struct Shared {
        std::string_view name;
        int w, h;
        void (*draw)(Canvas&);
    };
    static const Shared kShared[] = {
        {"white", 4, 4, White},        {"panel", 128, 128, Panel},       {"bar", 256, 64, Bar},
        {"disc", 128, 128, Disc},      {"ring", 256, 256, Ring},         {"glow", 128, 128, Glow},
        {"particle", 32, 32, Particle}, {"arrow", 128, 128, Arrow},      {"star", 128, 128, Star},
        {"sound_on", 128, 128, SoundOn}, {"sound_off", 128, 128, SoundOff}, {"home", 128, 128, Home},
        {"restart", 128, 128, Restart}, {"play", 128, 128, Play},        {"close", 128, 128, Close},
        {"settings", 128, 128, Settings}, {"hand", 128, 128, Hand},
    };
    for (const char* name : names) {
        const auto it = std::find_if(std::begin(kShared), std::end(kShared), [name](const Shared& p) { return p.name == name; });
        if (it == std::end(kShared)) throw std::invalid_argument(std::string("no shared picture named '") + name + "'");
        content.AddPicture(name, it->w, it->h, it->draw);
    }
}

namespace {

// The card picture's side and its corners in canvas units; it is drawn at a pixel a unit.
constexpr int kCardSide = 64;

}  // namespace

void Card(Canvas& c) {
    const float ppu = c.pixelsPerUnit();
    const Vec2 half(c.w() * 0.5f / ppu, c.h() * 0.5f / ppu);
    // Half a pixel in from each edge, so the anti-aliased rim is not cut off.
    const Vec2 inset = half - Vec2(0.5f / ppu);
    // The corner keeps the same share of the width at any canvas size: kCardCorner pixels at 64
    // wide, twice that at 128. The cap stops the radius from exceeding half the shorter side.
    const float r = std::min(kCardCorner * c.w() / (kCardSide * ppu), std::min(inset.x, inset.y));
    c.Fill([=](Vec2 p) { return RoundBox(p, Vec2(0), inset, r); }, kWhite);
}

void AddCard(eng::Content& content) { content.AddPicture(kCardPicture, kCardSide, kCardSide, Card); }

// Both slice values come from the same corner constant that Card draws with, so the slices fit the
// curve. The picture itself has to be registered through AddCard.
void MakeCard(eng::Image& image) {
    image.sprite = kCardPicture;
    image.sliceBorder = kCardCorner;
    image.sliceShare = kCardCorner / kCardSide;
}

// Changes images on objects that also have a RectTransform, and returns how many were switched.
// The anchors are compared as whole vectors, so stretching along a single axis is enough to be
// left out.
int UseCards(eng::Scene& scene) {
    int changed = 0;
    for (const auto& obj : scene.objects()) {
        auto* image = obj->GetComponent<eng::Image>();
        auto* rt = obj->GetComponent<eng::RectTransform>();
        if (!image || !rt || (image->sprite != "panel" && image->sprite != "bar")) continue;
        // A backdrop stretched with its parent keeps its square corners.
        if (rt->anchorMin != rt->anchorMax) continue;
        MakeCard(*image);
        ++changed;
    }
    return changed;
}

// The last step that fits wins, so kTypeScale has to be in rising order. With steps of 20 and 28,
// say, 25 becomes 20, 27.995 becomes 28 thanks to the tolerance, and 12 stays 12 because no step
// is small enough.
float TypeStep(float fontSize) {
    float step = fontSize;
    for (float s : kTypeScale)
        if (s <= fontSize + 0.01f) step = s;
    return step;
}

void SnapTypeScale(eng::Scene& scene) {
    for (const auto& obj : scene.objects())
        if (auto* t = obj->GetComponent<eng::Text>()) t->fontSize = TypeStep(t->fontSize);
}

}  // namespace looks
