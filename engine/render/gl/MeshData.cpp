#include "engine/render/gl/MeshData.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace eng::gl {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A square face of the unit cube: centre n/2, spanned by u and v with u x v = n.
void AddFace(MeshData& m, Vec3 n, Vec3 u, Vec3 v) {
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    const Vec3 c = n * 0.5f;
    u *= 0.5f;
    v *= 0.5f;
    m.vertices.push_back({c - u - v, n});
    m.vertices.push_back({c + u - v, n});
    m.vertices.push_back({c + u + v, n});
    m.vertices.push_back({c - u + v, n});
    for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
}

struct FaceAxes {
    Vec3 n, u, v;
};
constexpr FaceAxes kCubeFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

MeshData Cube() {
    MeshData m;
    for (const FaceAxes& f : kCubeFaces) AddFace(m, f.n, f.u, f.v);
    return m;
}

// Each face is a grid whose points are pulled onto a box with rounded edges: the point's
// nearest point on the inner box, plus the edge radius along the way out. Only the outermost
// points leave the face's plane, so the grid's inner lines (coarse: none) change nothing of
// the shape.
MeshData RoundedCube(bool coarse) {
    constexpr int kSteps = 6;
    constexpr float kRadius = 0.1f;
    constexpr float kInner = 0.5f - kRadius;
    constexpr float kCoarse[] = {-0.5f, -0.5f + 1.0f / kSteps, 0.5f - 1.0f / kSteps, 0.5f};
    const int steps = coarse ? 3 : kSteps;
    const auto at = [&](int i) { return coarse ? kCoarse[i] : -0.5f + static_cast<float>(i) / kSteps; };
    MeshData m;
    for (const FaceAxes& f : kCubeFaces) {
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        for (int j = 0; j <= steps; ++j) {
            for (int i = 0; i <= steps; ++i) {
                const float a = at(i);
                const float b = at(j);
                const Vec3 p = f.n * 0.5f + f.u * a + f.v * b;
                const Vec3 core = glm::clamp(p, Vec3(-kInner), Vec3(kInner));
                const Vec3 out = glm::normalize(p - core);
                m.vertices.push_back({core + out * kRadius, out});
            }
        }
        for (int j = 0; j < steps; ++j) {
            for (int i = 0; i < steps; ++i) {
                const int k = j * (steps + 1) + i;
                for (int d : {0, 1, steps + 2, 0, steps + 2, steps + 1})
                    m.indices.push_back(static_cast<std::uint16_t>(base + k + d));
            }
        }
    }
    return m;
}

MeshData Quad() {
    MeshData m;
    AddFace(m, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0});
    for (auto& v : m.vertices) v.position.z = 0;
    m.closed = false;
    return m;
}

// Balls are small on screen: at 12 slices the outline is within half a pixel of a circle
// 30 pixels across, and the smooth normals keep the shading round. The triangles at the
// poles that would have two corners on the pole are left out.
MeshData Sphere() {
    constexpr int kStacks = 8, kSlices = 12;
    MeshData m;
    for (int s = 0; s <= kStacks; ++s) {
        const float phi = kPi * static_cast<float>(s) / kStacks;  // 0 at the top
        for (int t = 0; t <= kSlices; ++t) {
            const float theta = 2 * kPi * static_cast<float>(t) / kSlices;
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.vertices.push_back({n * 0.5f, n});
        }
    }
    for (int s = 0; s < kStacks; ++s) {
        for (int t = 0; t < kSlices; ++t) {
            const int a = s * (kSlices + 1) + t, b = a + kSlices + 1;
            if (s > 0)
                for (int k : {a, a + 1, b}) m.indices.push_back(static_cast<std::uint16_t>(k));
            if (s < kStacks - 1)
                for (int k : {a + 1, b + 1, b}) m.indices.push_back(static_cast<std::uint16_t>(k));
        }
    }
    return m;
}

MeshData Cylinder() {
    constexpr int kSlices = 24;
    MeshData m;
    // The side: smooth normals around the axis.
    for (int t = 0; t <= kSlices; ++t) {
        const float theta = 2 * kPi * static_cast<float>(t) / kSlices;
        const Vec3 n(std::cos(theta), 0, std::sin(theta));
        m.vertices.push_back({n * 0.5f + Vec3(0, -0.5f, 0), n});
        m.vertices.push_back({n * 0.5f + Vec3(0, 0.5f, 0), n});
    }
    for (int t = 0; t < kSlices; ++t) {
        const int a = 2 * t;
        for (int k : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) m.indices.push_back(static_cast<std::uint16_t>(k));
    }
    // The caps: flat, a fan around a centre vertex each.
    for (float y : {-0.5f, 0.5f}) {
        const Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        const auto centre = static_cast<std::uint16_t>(m.vertices.size());
        m.vertices.push_back({Vec3(0, y, 0), n});
        for (int t = 0; t <= kSlices; ++t) {
            const float theta = 2 * kPi * static_cast<float>(t) / kSlices;
            m.vertices.push_back({Vec3(0.5f * std::cos(theta), y, 0.5f * std::sin(theta)), n});
        }
        for (int t = 0; t < kSlices; ++t)
            for (int k : {0, t + 1, t + 2}) m.indices.push_back(static_cast<std::uint16_t>(centre + k));
    }
    return m;
}

// A wedge: the cube's bottom, its back, and a slope from the bottom front edge up to the top
// back edge; each face its own vertices, so the shading stays flat.
MeshData Ramp() {
    MeshData m;
    const auto face = [&m](std::initializer_list<Vec3> corners) {
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        const Vec3* c = corners.begin();
        const Vec3 n = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[0]));
        for (const Vec3& p : corners) m.vertices.push_back({p, n});
        for (std::size_t i = 2; i < corners.size(); ++i)
            for (std::size_t k : {std::size_t{0}, i - 1, i}) m.indices.push_back(static_cast<std::uint16_t>(base + k));
    };
    constexpr float h = 0.5f;
    // Corners listed counter-clockwise seen from outside.
    face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // bottom
    face({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}});      // back
    face({{-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h}});    // slope
    face({{h, -h, -h}, {h, h, h}, {h, -h, h}});                  // right
    face({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}});               // left
    return m;
}

// The generators above care about shape, not winding: turn every triangle of a closed
// convex mesh so it faces away from the centre.
void WindOutward(MeshData& m) {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position;
        const Vec3 b = m.vertices[m.indices[i + 1]].position;
        const Vec3 c = m.vertices[m.indices[i + 2]].position;
        const Vec3 facing = glm::cross(b - a, c - a);
        const Vec3 outward = m.vertices[m.indices[i]].normal + m.vertices[m.indices[i + 1]].normal +
                             m.vertices[m.indices[i + 2]].normal;
        if (glm::dot(facing, outward) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
    MeshData m;
    switch (kind) {
    case MeshKind::Cube: m = Cube(); break;
    case MeshKind::RoundedCube: m = RoundedCube(false); break;
    case MeshKind::LowRoundedCube: m = RoundedCube(true); break;
    case MeshKind::Quad: m = Quad(); break;
    case MeshKind::Sphere: m = Sphere(); break;
    case MeshKind::Cylinder: m = Cylinder(); break;
    case MeshKind::Ramp: m = Ramp(); break;
    }
    WindOutward(m);
    return m;
}

}  // namespace eng::gl
