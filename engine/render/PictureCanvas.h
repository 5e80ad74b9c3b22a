// The toolkit games draw their pictures with: a canvas that composites signed-distance shapes
// in premultiplied alpha (edges anti-aliased at any size, no image files), and the shapes
// themselves. A game registers a draw function per picture (eng::Content); the sprite atlas
// runs them into a canvas each and packs the results. Not the UI's eng::Canvas.
#pragma once
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/core/Math.h"

namespace eng::pic {

inline constexpr float kPi = std::numbers::pi_v<float>;

// ---- distance functions (unit space, negative inside) ----

float Circle(Vec2 p, Vec2 c, float r);
float RoundBox(Vec2 p, Vec2 c, Vec2 half, float r);
float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth);
// A thick stroke along a polyline, with round joins and caps.
float Stroke(Vec2 p, const std::vector<Vec2>& pts, float halfWidth);
// Any simple polygon (even-odd inside test).
float Polygon(Vec2 p, const std::vector<Vec2>& v);
// Points along a circular arc; angles in degrees, 0 = +x, 90 = down (y grows downward).
std::vector<Vec2> Arc(Vec2 c, float r, float fromDeg, float toDeg, int steps = 32);
// A thick arc with round caps, measured exactly; angles as for Arc().
float ArcStroke(Vec2 p, Vec2 c, float r, float fromDeg, float toDeg, float halfWidth);
// The ten corners of a five-pointed star, the first point straight up.
std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner);
Vec2 Rotate(Vec2 p, float deg);
float Smooth(float e0, float e1, float x);

using Shape = std::function<float(Vec2)>;
using Paint = std::function<Color(Vec2)>;

Paint Solid(Color c);
Color Grey(float v, float a = 1);

// One picture being drawn. Unit space puts (0, 0) at the centre and +-1 at the edges of the
// shorter side; y grows downward like the atlas rows.
class Canvas {
public:
    Canvas(int w, int h);

    int w() const { return w_; }
    int h() const { return h_; }
    float pixelsPerUnit() const;

    // Composites paint over what is there wherever shape is negative; soft widens the edge
    // ramp (in pixels) for blurry shapes.
    void Fill(const Shape& shape, const Paint& paint, float soft = 1.0f);
    void Fill(const Shape& shape, Color c, float soft = 1.0f);

    // Straight-alpha RGBA8. Fully transparent pixels take the colour of their visible
    // neighbours, so filtering at a picture's edge never pulls in black.
    std::vector<std::uint8_t> ToRgba8() const;

private:
    int w_, h_;
    std::vector<Vec4> px_;  // premultiplied
};

}  // namespace eng::pic
