// Every picture is a few signed-distance shapes composited in premultiplied alpha, so edges
// come out anti-aliased at any size we choose to draw them, with no image files to ship.
#include "engine/render/SpriteAtlas.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>

#include "engine/core/Math.h"

namespace eng {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPadding = 2;
constexpr float kPi = std::numbers::pi_v<float>;

// ---- distance functions (unit space, negative inside) ----

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

float RoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    Vec2 q = glm::abs(p - c) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = glm::dot(ba, ba);
    float h = len2 > 0 ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h) - halfWidth;
}

// A thick stroke along a polyline, with round joins and caps.
float Stroke(Vec2 p, const std::vector<Vec2>& pts, float halfWidth) {
    float d = 1e9f;
    for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, Segment(p, pts[i - 1], pts[i], 0));
    return d - halfWidth;
}

// Any simple polygon (even-odd inside test).
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Points along a circular arc; angles in degrees, 0 = +x, 90 = down (y grows downward).
std::vector<Vec2> Arc(Vec2 c, float r, float fromDeg, float toDeg, int steps = 32) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= steps; ++i) {
        float a = (fromDeg + (toDeg - fromDeg) * i / steps) * kPi / 180;
        pts.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
    }
    return pts;
}

// A thick arc with round caps, measured exactly; angles as for Arc().
float ArcStroke(Vec2 p, Vec2 c, float r, float fromDeg, float toDeg, float halfWidth) {
    Vec2 q = p - c;
    float a = std::atan2(q.y, q.x) * 180 / kPi;
    while (a < fromDeg) a += 360;
    if (a <= toDeg) return std::abs(glm::length(q) - r) - halfWidth;
    auto end = [&](float deg) {
        float t = deg * kPi / 180;
        return glm::length(q - r * Vec2(std::cos(t), std::sin(t)));
    };
    return std::min(end(fromDeg), end(toDeg)) - halfWidth;
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner) {
    std::vector<Vec2> v;
    for (int i = 0; i < 10; ++i) {
        float a = (-90 + 36 * i) * kPi / 180;
        float r = i % 2 == 0 ? outer : inner;
        v.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
    }
    return v;
}

Vec2 Rotate(Vec2 p, float deg) {
    float a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

using Shape = std::function<float(Vec2)>;
using Paint = std::function<Color(Vec2)>;

Paint Solid(Color c) {
    return [c](Vec2) { return c; };
}
Color Grey(float v, float a = 1) { return Color(v, v, v, a); }

// One picture being drawn. Unit space puts (0, 0) at the centre and +-1 at the edges of the
// shorter side; y grows downward like the atlas rows.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h, Vec4(0.0f)) {}

    int w() const { return w_; }
    int h() const { return h_; }
    float pixelsPerUnit() const { return std::min(w_, h_) * 0.5f; }

    // Composites paint over what is there wherever shape is negative; soft widens the edge
    // ramp (in pixels) for blurry shapes.
    void Fill(const Shape& shape, const Paint& paint, float soft = 1.0f) {
        float ppu = pixelsPerUnit();
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                Vec2 p((x + 0.5f - w_ * 0.5f) / ppu, (y + 0.5f - h_ * 0.5f) / ppu);
                float cov = std::clamp(0.5f - shape(p) * ppu / soft, 0.0f, 1.0f);
                if (cov <= 0) continue;
                Color c = paint(p);
                float a = c.a * cov;
                Vec4& d = px_[size_t(y) * w_ + x];
                d = Vec4(c.r * a, c.g * a, c.b * a, a) + d * (1 - a);
            }
        }
    }
    void Fill(const Shape& shape, Color c, float soft = 1.0f) { Fill(shape, Solid(c), soft); }

    // Straight-alpha RGBA8. Fully transparent pixels take the colour of their visible
    // neighbours, so filtering at a picture's edge never pulls in black.
    std::vector<std::uint8_t> ToRgba8() const {
        std::vector<Vec4> c(px_.size());
        std::vector<std::uint8_t> known(px_.size());
        for (size_t i = 0; i < px_.size(); ++i) {
            float a = px_[i].a;
            known[i] = a > 1e-4f;
            c[i] = known[i] ? Vec4(Vec3(px_[i]) / a, a) : Vec4(1, 1, 1, 0);
        }
        for (int pass = 0; pass < 4; ++pass) {
            std::vector<std::uint8_t> next = known;
            for (int y = 0; y < h_; ++y) {
                for (int x = 0; x < w_; ++x) {
                    size_t i = size_t(y) * w_ + x;
                    if (known[i]) continue;
                    Vec3 sum(0.0f);
                    int n = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                            size_t j = size_t(ny) * w_ + nx;
                            if (known[j]) sum += Vec3(c[j]), ++n;
                        }
                    }
                    if (n > 0) c[i] = Vec4(sum / float(n), 0), next[i] = 1;
                }
            }
            known.swap(next);
        }
        std::vector<std::uint8_t> out(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            for (int k = 0; k < 4; ++k)
                out[i * 4 + k] = std::uint8_t(std::lround(std::clamp(c[i][k], 0.0f, 1.0f) * 255));
        }
        return out;
    }

private:
    int w_, h_;
    std::vector<Vec4> px_;  // premultiplied
};

// ---- the pictures ----

constexpr float kCubeHalf = 0.9f;
constexpr float kCubeRadius = 0.26f;

float CubeBody(Vec2 p) { return RoundBox(p, Vec2(0), Vec2(kCubeHalf), kCubeRadius); }

// A white cube face lit from the top left: a bevel band whose brightness follows the edge
// normal, over a face that darkens slightly toward the bottom. Tints keep their hue because
// the brightest parts stay near white.
void DrawCube(Canvas& c, float brightness = 1.0f) {
    const float bevel = 0.16f;
    const Vec2 light = glm::normalize(Vec2(-1, -1.3f));
    c.Fill(CubeBody, Solid(Grey(0.55f * brightness)));  // rim, shows as a thin dark edge
    c.Fill([](Vec2 p) { return CubeBody(p) + 0.03f; },
           [&](Vec2 p) {
               const float e = 1e-3f;
               Vec2 n(CubeBody(p + Vec2(e, 0)) - CubeBody(p - Vec2(e, 0)),
                      CubeBody(p + Vec2(0, e)) - CubeBody(p - Vec2(0, e)));
               float ln = glm::length(n);
               n = ln > 0 ? n / ln : Vec2(0);
               float lit = 0.8f + 0.2f * glm::dot(n, light);
               return Grey(std::clamp(lit, 0.0f, 1.0f) * brightness);
           });
    c.Fill([=](Vec2 p) { return CubeBody(p) + bevel; },
           [=](Vec2 p) { return Grey((0.97f - 0.07f * (p.y + 1) * 0.5f) * brightness); });
    // A soft sheen across the top of the face.
    c.Fill([=](Vec2 p) { return RoundBox(p, Vec2(0, -0.45f), Vec2(0.6f, 0.14f), 0.14f); },
           Grey(1, 0.35f * brightness), 6);
}

const Color kMark = Grey(0.22f);

std::vector<Vec2> ArrowHead(Vec2 tip, Vec2 dir, float len, float halfWidth) {
    Vec2 side(-dir.y, dir.x);
    Vec2 base = tip - dir * len;
    return {tip, base + side * halfWidth, base - side * halfWidth};
}

void DrawDoubleArrow(Canvas& c, bool vertical) {
    Vec2 d = vertical ? Vec2(0, 1) : Vec2(1, 0);
    c.Fill([=](Vec2 p) { return Segment(p, -d * 0.3f, d * 0.3f, 0.075f); }, kMark);
    c.Fill([=](Vec2 p) { return Polygon(p, ArrowHead(d * 0.62f, d, 0.34f, 0.26f)) - 0.02f; }, kMark);
    c.Fill([=](Vec2 p) { return Polygon(p, ArrowHead(-d * 0.62f, -d, 0.34f, 0.26f)) - 0.02f; },
           kMark);
}

// Digits as strokes on a 2-unit tall box centred on the origin.
std::vector<std::vector<Vec2>> DigitStrokes(int n) {
    switch (n) {
        case 1: return {{{-0.32f, -0.62f}, {0.05f, -1}, {0.05f, 1}}, {{-0.4f, 1}, {0.5f, 1}}};
        case 2: {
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
        case 4: return {{{0.25f, 1}, {0.25f, -1}, {-0.55f, 0.38f}, {0.6f, 0.38f}}};
        case 5: {
            std::vector<Vec2> s{{0.5f, -1}, {-0.38f, -1}, {-0.45f, -0.08f}};
            auto bowl = Arc({0.0f, 0.4f}, 0.58f, -125, 145);
            s.insert(s.end(), bowl.begin(), bowl.end());
            return {s};
        }
    }
    return {};
}

void DrawDigit(Canvas& c, int n) {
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

float Hand(Vec2 p) {
    float d = Segment(p, {-0.16f, -0.6f}, {-0.16f, 0.15f}, 0.16f);                  // index finger
    d = std::min(d, RoundBox(p, {0.08f, 0.46f}, {0.4f, 0.36f}, 0.22f));              // palm
    d = std::min(d, Segment(p, {0.1f, 0.1f}, {0.1f, 0.2f}, 0.14f));                  // curled fingers
    d = std::min(d, Segment(p, {0.33f, 0.14f}, {0.33f, 0.24f}, 0.13f));
    d = std::min(d, Segment(p, {0.52f, 0.2f}, {0.52f, 0.3f}, 0.11f));
    d = std::min(d, Segment(p, {-0.26f, 0.5f}, {-0.58f, 0.18f}, 0.13f));             // thumb
    return d;
}

float Trophy(Vec2 p) {
    float cup = std::max(RoundBox(p, {0, -0.35f}, {0.45f, 0.35f}, 0.02f),
                         Circle(p, {0, -0.55f}, 0.62f));
    float handles = std::min(std::abs(Circle(p, {-0.48f, -0.4f}, 0.2f)) - 0.06f,
                             std::abs(Circle(p, {0.48f, -0.4f}, 0.2f)) - 0.06f);
    float stem = RoundBox(p, {0, 0.25f}, {0.09f, 0.25f}, 0.02f);
    float base = RoundBox(p, {0, 0.68f}, {0.38f, 0.1f}, 0.05f);
    return std::min({cup, handles, stem, base});
}

struct Picture {
    const char* name;
    int w, h;
    std::function<void(Canvas&)> draw;
};

std::vector<Picture> Pictures() {
    const Color white = Grey(1);
    const Color gold = Color::Rgb255(255, 200, 50);
    const Color goldDark = Color::Rgb255(196, 128, 16);
    const Color goldLight = Color::Rgb255(255, 232, 140);
    std::vector<Picture> list;
    list.push_back({"white", 4, 4, [=](Canvas& c) { c.Fill([](Vec2) { return -1e3f; }, white); }});
    list.push_back({"cube", 128, 128, [](Canvas& c) { DrawCube(c); }});
    list.push_back({"cube_row", 128, 128, [](Canvas& c) { DrawCube(c), DrawDoubleArrow(c, false); }});
    list.push_back({"cube_column", 128, 128, [](Canvas& c) { DrawCube(c), DrawDoubleArrow(c, true); }});
    list.push_back({"cube_double", 128, 128, [](Canvas& c) {
        DrawCube(c);
        c.Fill([](Vec2 p) { return std::abs(RoundBox(p, Vec2(0), Vec2(0.5f), 0.14f)) - 0.055f; },
               Grey(0.4f));
    }});
    list.push_back({"cube_black", 128, 128, [](Canvas& c) {
        DrawCube(c, 0.45f);
        c.Fill([](Vec2 p) {
            return std::min(Segment(p, {-0.36f, -0.36f}, {0.36f, 0.36f}, 0.08f),
                            Segment(p, {-0.36f, 0.36f}, {0.36f, -0.36f}, 0.08f));
        }, Grey(0.85f));
    }});
    for (int n = 1; n <= 5; ++n) {
        static const char* names[] = {"num1", "num2", "num3", "num4", "num5"};
        list.push_back({names[n - 1], 128, 128, [n](Canvas& c) { DrawCube(c), DrawDigit(c, n); }});
    }
    list.push_back({"tile", 128, 128, [](Canvas& c) {
        c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(0.9f), 0.22f); }, Grey(0.9f), 4);
        c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(0.72f), 0.16f); },
               [](Vec2 p) { return Grey(1.0f - 0.06f * (p.y + 1) * 0.5f); }, 8);
    }});
    list.push_back({"coin", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 0.92f); }, goldDark);
        c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 0.8f); },
               [=](Vec2 p) { return Color::Lerp(goldLight, gold, std::clamp((p.x + p.y) * 0.5f + 0.5f, 0.0f, 1.0f)); });
        c.Fill([](Vec2 p) { return std::abs(Circle(p, Vec2(0), 0.6f)) - 0.035f; }, goldDark);
        c.Fill([](Vec2 p) { return Polygon(p, StarPoints({0, 0.03f}, 0.4f, 0.17f)); }, goldDark);
        c.Fill([](Vec2 p) {  // shine: a crescent on the upper left
            return std::max(Circle(p, Vec2(0), 0.76f), -Circle(p, {0.1f, 0.1f}, 0.76f));
        }, Grey(1, 0.6f));
    }});
    list.push_back({"hand", 128, 128, [](Canvas& c) {
        c.Fill([](Vec2 p) { return Hand(p) - 0.07f; }, Grey(0.15f));
        c.Fill(Hand, Grey(1));
    }});
    list.push_back({"sound_on", 128, 128, [=](Canvas& c) {
        DrawSpeaker(c);
        c.Fill([](Vec2 p) {
            return std::min(ArcStroke(p, {-0.1f, 0}, 0.3f, -45, 45, 0.06f),
                            ArcStroke(p, {-0.1f, 0}, 0.58f, -48, 48, 0.06f));
        }, white);
    }});
    list.push_back({"sound_off", 128, 128, [=](Canvas& c) {
        DrawSpeaker(c);
        c.Fill([](Vec2 p) {
            return std::min(Segment(p, {0.18f, -0.26f}, {0.7f, 0.26f}, 0.07f),
                            Segment(p, {0.18f, 0.26f}, {0.7f, -0.26f}, 0.07f));
        }, white);
    }});
    list.push_back({"night", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) {
            return std::max(Circle(p, Vec2(0), 0.78f), -Circle(p, {0.42f, -0.3f}, 0.62f));
        }, white);
    }});
    list.push_back({"day", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 0.42f); }, white);
        c.Fill([](Vec2 p) {
            float d = 1e9f;
            for (int i = 0; i < 8; ++i) {
                Vec2 dir = Rotate(Vec2(1, 0), 45.0f * i);
                d = std::min(d, Segment(p, dir * 0.6f, dir * 0.86f, 0.07f));
            }
            return d;
        }, white);
    }});
    list.push_back({"powerup", 128, 128, [=](Canvas& c) {
        const std::vector<Vec2> bolt{{0.15f, -0.9f}, {-0.5f, 0.12f}, {-0.05f, 0.12f},
                                     {-0.2f, 0.9f}, {0.5f, -0.18f}, {0.05f, -0.18f}};
        c.Fill([=](Vec2 p) { return Polygon(p, bolt) - 0.07f; }, goldDark);
        c.Fill([=](Vec2 p) { return Polygon(p, bolt); },
               [=](Vec2 p) { return Color::Lerp(goldLight, gold, std::clamp(p.y * 0.5f + 0.5f, 0.0f, 1.0f)); });
    }});
    list.push_back({"ring", 256, 256, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return std::abs(Circle(p, Vec2(0), 0.9f)) - 0.07f; }, white);
    }});
    list.push_back({"disc", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 0.96f); }, white);
    }});
    list.push_back({"panel", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(0.97f), 0.3f); }, white);
    }});
    list.push_back({"bar", 256, 64, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return RoundBox(p, Vec2(0), Vec2(3.94f, 0.94f), 0.94f); }, white);
    }});
    list.push_back({"arrow", 128, 128, [=](Canvas& c) {  // points right; rotate to aim
        c.Fill([](Vec2 p) { return Segment(p, {-0.75f, 0}, {0.2f, 0}, 0.14f); }, white);
        c.Fill([](Vec2 p) { return Polygon(p, ArrowHead({0.85f, 0}, {1, 0}, 0.7f, 0.6f)) - 0.05f; }, white);
    }});
    list.push_back({"star", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Polygon(p, StarPoints({0, 0.08f}, 0.92f, 0.4f)) - 0.04f; }, white);
    }});
    list.push_back({"glow", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 1.0f); }, [](Vec2 p) {
            float t = 1 - std::min(glm::length(p), 1.0f);
            return Grey(1, t * t);
        });
    }});
    list.push_back({"particle", 32, 32, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Circle(p, Vec2(0), 1.0f); },
               [](Vec2 p) { return Grey(1, 1 - Smooth(0.35f, 1.0f, glm::length(p))); });
    }});
    list.push_back({"trophy", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Trophy(p) - 0.05f; }, goldDark);
        c.Fill(Trophy, [=](Vec2 p) {
            return Color::Lerp(goldLight, gold, std::clamp(p.x * 0.6f + 0.5f, 0.0f, 1.0f));
        });
        c.Fill([](Vec2 p) { return Polygon(p, StarPoints({0, -0.38f}, 0.22f, 0.09f)); }, goldDark);
    }});
    auto home = [=](Canvas& c) {
        c.Fill([](Vec2 p) {
            float roof = Polygon(p, {{0, -0.85f}, {0.85f, -0.05f}, {-0.85f, -0.05f}}) - 0.04f;
            float body = RoundBox(p, {0, 0.38f}, {0.55f, 0.45f}, 0.06f);
            float door = RoundBox(p, {0, 0.56f}, {0.16f, 0.3f}, 0.06f);
            return std::max(std::min(roof, body), -door);
        }, white);
    };
    list.push_back({"home", 128, 128, home});
    auto restart = [=](Canvas& c) {
        const float r = 0.58f, endDeg = 235;
        c.Fill([=](Vec2 p) { return ArcStroke(p, Vec2(0), r, -35, endDeg, 0.12f); }, white);
        float a = endDeg * kPi / 180;
        Vec2 end = r * Vec2(std::cos(a), std::sin(a));
        Vec2 dir(-std::sin(a), std::cos(a));  // the way the arc runs at its end
        c.Fill([=](Vec2 p) { return Polygon(p, ArrowHead(end + dir * 0.36f, dir, 0.44f, 0.32f)) - 0.02f; },
               white);
    };
    list.push_back({"restart", 128, 128, restart});
    list.push_back({"return", 128, 128, restart});  // the end panel asks for these two by name
    auto play = [=](Canvas& c) {
        c.Fill([](Vec2 p) { return Polygon(p, {{-0.45f, -0.7f}, {0.72f, 0}, {-0.45f, 0.7f}}) - 0.1f; },
               white);
    };
    list.push_back({"play", 128, 128, play});
    list.push_back({"PlayImg", 128, 128, play});
    list.push_back({"close", 128, 128, [=](Canvas& c) {
        c.Fill([](Vec2 p) {
            return std::min(Segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.14f),
                            Segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.14f));
        }, white);
    }});
    list.push_back({"settings", 128, 128, [=](Canvas& c) { c.Fill(Gear, white); }});
    return list;
}

}  // namespace

SpriteAtlas::SpriteAtlas() : width_(kAtlasSize), height_(0) {
    std::vector<Picture> pics = Pictures();
    // Shelf packing, tallest first.
    std::vector<const Picture*> order;
    for (auto& p : pics) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(),
                     [](const Picture* a, const Picture* b) { return a->h > b->h; });
    // Every picture is drawn on its own, so they are drawn side by side on the machine's
    // cores: the atlas stands between the start and the first frame.
    std::vector<std::vector<std::uint8_t>> drawn(order.size());
    std::atomic<std::size_t> next{0};
    auto drawSome = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < order.size();) {
            Canvas canvas(order[i]->w, order[i]->h);
            order[i]->draw(canvas);
            drawn[i] = canvas.ToRgba8();
        }
    };
    const unsigned helpers = std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < helpers; ++k) pool.emplace_back(drawSome);
    drawSome();
    for (std::thread& t : pool) t.join();

    // Shelves first, so the page is only as tall as the pictures need.
    std::vector<std::array<int, 2>> at(order.size());
    int x = 0, y = 0, shelf = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int cw = order[i]->w + 2 * kPadding, ch = order[i]->h + 2 * kPadding;
        if (x + cw > width_) x = 0, y += shelf, shelf = 0;
        at[i] = {x, y};
        x += cw;
        shelf = std::max(shelf, ch);
    }
    height_ = y + shelf;
    if (height_ > kAtlasSize) throw std::logic_error("sprite atlas too small for its pictures");
    pixels_.assign(size_t(width_) * height_ * 4, 0);

    for (std::size_t i = 0; i < order.size(); ++i) {
        const Picture* pic = order[i];
        const int ax = at[i][0], ay = at[i][1];
        const std::vector<std::uint8_t>& rgba = drawn[i];
        // The padding repeats the picture's edge so filtering at the border stays clean.
        for (int py = -kPadding; py < pic->h + kPadding; ++py) {
            for (int px = -kPadding; px < pic->w + kPadding; ++px) {
                int sx = std::clamp(px, 0, pic->w - 1), sy = std::clamp(py, 0, pic->h - 1);
                const std::uint8_t* src = &rgba[(size_t(sy) * pic->w + sx) * 4];
                std::uint8_t* dst =
                    &pixels_[(size_t(ay + kPadding + py) * width_ + (ax + kPadding + px)) * 4];
                std::copy(src, src + 4, dst);
            }
        }
        int rx = ax + kPadding, ry = ay + kPadding;
        bool opaque = true;
        for (std::size_t a = 3; a < rgba.size(); a += 4) opaque = opaque && rgba[a] == 255;
        const bool white = opaque && std::all_of(rgba.begin(), rgba.end(), [](std::uint8_t c) { return c == 255; });
        regions_[pic->name] = AtlasRegion{float(rx) / width_, float(ry) / height_,
                                          float(rx + pic->w) / width_, float(ry + pic->h) / height_,
                                          pic->w, pic->h, opaque, white};
    }
}

namespace {
SpriteAtlas& Shared() {
    static SpriteAtlas atlas;
    return atlas;
}
}  // namespace

const SpriteAtlas& SpriteAtlas::Get() { return Shared(); }

void SpriteAtlas::ReleaseSharedPixels() { std::vector<std::uint8_t>().swap(Shared().pixels_); }

const AtlasRegion* SpriteAtlas::Find(std::string_view name) const {
    auto it = regions_.find(std::string(name));
    return it == regions_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
    std::vector<std::string> names;
    for (auto& [name, region] : regions_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace eng
