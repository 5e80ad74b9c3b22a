// Each picture is a few signed-distance shapes filled on the canvas; the code is exact to the
// pixel the games show, so a change here changes every screen that uses the picture.
#include "game/common/CommonLooks.h"

#include <algorithm>
#include <cmath>

#include "engine/render/PictureCanvas.h"

namespace looks {

using eng::Color;
using eng::Vec2;
using namespace eng::pic;

namespace {

const Color kWhite = Grey(1);

void DrawSpeaker(Canvas& c) {
    const Color w = Grey(1);
    c.Fill([](Vec2 p) { return RoundBox(p, {-0.55f, 0}, {0.17f, 0.24f}, 0.05f); }, w);
    c.Fill([](Vec2 p) {
        return Polygon(p, {{-0.45f, -0.24f}, {-0.05f, -0.62f}, {-0.05f, 0.62f}, {-0.45f, 0.24f}}) - 0.04f;
    }, w);
}

float Gear(Vec2 p) {
    float d = Circle(p, Vec2(0), 0.62f);
    for (int i = 0; i < 8; ++i) {
        Vec2 q = Rotate(p, -45.0f * i);
        d = std::min(d, RoundBox(q, {0.72f, 0}, {0.2f, 0.15f}, 0.05f));
    }
    return std::max(d, -Circle(p, Vec2(0), 0.28f));
}

}  // namespace

std::vector<Vec2> ArrowHead(Vec2 tip, Vec2 dir, float len, float halfWidth) {
    Vec2 side(-dir.y, dir.x);
    Vec2 base = tip - dir * len;
    return {tip, base + side * halfWidth, base - side * halfWidth};
}

void White(Canvas& c) { c.Fill([](Vec2) { return -1e3f; }, kWhite); }

void Panel(Canvas& c) { c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(0.97f), 0.3f); }, kWhite); }

void Bar(Canvas& c) { c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(3.94f, 0.94f), 0.94f); }, kWhite); }

void Disc(Canvas& c) { c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 0.96f); }, kWhite); }

void Ring(Canvas& c) { c.Fill([](Vec2 p) { return std::abs(Circle(p, Vec2(0), 0.9f)) - 0.07f; }, kWhite); }

void Glow(Canvas& c) {
    c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 1.0f); }, [](Vec2 p) {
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

}  // namespace looks
