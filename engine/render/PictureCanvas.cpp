/*
 * Pictures are built by evaluating a distance function at every pixel centre and turning the
 * distance into coverage. The free functions return such distances, make points for Stroke and
 * Polygon, or shape coordinates and colours. Canvas::Fill lays each shape over the pixels already
 * there, so the order of calls is the order of painting. ToRgba8 converts a copy, so drawing can
 * go on after it.
 */
#include "engine/render/PictureCanvas.h"

#include <algorithm>
#include <cmath>

namespace eng::pic {

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

float RoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    // The box shrinks by r here and grows back by r below, so half includes the rounding. With
    // half (0.5, 0.3) and r 0.1, the point c + (0.5, 0) gives q (0.1, -0.2) and distance 0.
    Vec2 q = glm::abs(p - c) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = glm::dot(ba, ba);
    // A segment of no length measures from a, which makes a dot.
    float h = len2 > 0 ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h) - halfWidth;
}

float Stroke(Vec2 p, const std::vector<Vec2>& pts, float halfWidth) {
    // With fewer than two points this stays huge and nothing is painted.
    float d = 1e9f;
    for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, Segment(p, pts[i - 1], pts[i], 0));
    return d - halfWidth;
}

float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    // Distances stay squared until the return. v must not be empty, and neighbouring points, last
    // and first included, must differ, or the edge division is 0/0.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // The half-open test on y counts a corner level with p for one of its edges, not both;
        // each crossing flips the sign.
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<Vec2> Arc(Vec2 c, float r, float fromDeg, float toDeg, int steps) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= steps; ++i) {
        float a = (fromDeg + (toDeg - fromDeg) * i / steps) * kPi / 180;
        pts.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
    }
    return pts;
}

float ArcStroke(Vec2 p, Vec2 c, float r, float fromDeg, float toDeg, float halfWidth) {
    Vec2 q = p - c;
    // atan2 gives -180 to 180 and the loop only raises it, so fromDeg should be at least -180. For
    // an arc from 300 to 400, a point at 20 becomes 380 and lies within.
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
    // e0 and e1 must differ; e0 above e1 gives a falling ramp.
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Paint Solid(Color c) {
    return [c](Vec2) { return c; };
}
Color Grey(float v, float a) { return Color(v, v, v, a); }

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h, Vec4(0.0f)) {}

float Canvas::pixelsPerUnit() const { return std::min(w_, h_) * 0.5f; }

void Canvas::Fill(const Shape& shape, const Paint& paint, float soft) {
    float ppu = pixelsPerUnit();
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            Vec2 p((x + 0.5f - w_ * 0.5f) / ppu, (y + 0.5f - h_ * 0.5f) / ppu);
            // Coverage is 0.5 on the outline and, at soft 1, runs from 1 to 0 between half a pixel
            // inside and half a pixel outside. soft must be above zero.
            float cov = std::clamp(0.5f - shape(p) * ppu / soft, 0.0f, 1.0f);
            if (cov <= 0) continue;
            Color c = paint(p);
            float a = c.a * cov;
            Vec4& d = px_[size_t(y) * w_ + x];
            d = Vec4(c.r * a, c.g * a, c.b * a, a) + d * (1 - a);
        }
    }
}

void Canvas::Fill(const Shape& shape, Color c, float soft) { Fill(shape, Solid(c), soft); }

std::vector<std::uint8_t> Canvas::ToRgba8() const {
    std::vector<Vec4> c(px_.size());
    std::vector<std::uint8_t> known(px_.size());
    for (size_t i = 0; i < px_.size(); ++i) {
        float a = px_[i].a;
        known[i] = a > 1e-4f;
        c[i] = known[i] ? Vec4(Vec3(px_[i]) / a, a) : Vec4(1, 1, 1, 0);
    }
    for (int pass = 0; pass < 4; ++pass) {
        // Newly filled pixels count as sources only from the next pass, so colour spreads one
        // pixel per pass, whatever the scan order.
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
                // Alpha stays 0: only the hidden colour changes.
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

}  // namespace eng::pic
