#include "engine/render/Backdrop.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace eng {

namespace {

// One step of the grid the fills snap to: a 64th of a pixel across a 2048-pixel view, and
// two steps of a 24-bit depth buffer.
constexpr double kXyStep = 1.0 / 65536.0, kDepthStep = 1.0 / 4194304.0;

struct Face {
    Vec3 n, u, v;  // u x v = n: corners listed counter-clockwise seen from outside
};
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

// A face clipped by the six planes of the view gains at most one corner a plane.
using Polygon = std::array<glm::dvec4, 4 + 6>;

// Keeps the part of poly where w + sign * c[axis] >= 0.
int ClipPlane(const Polygon& in, int n, int axis, double sign, Polygon& out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const glm::dvec4& a = in[static_cast<std::size_t>(i)];
        const glm::dvec4& b = in[static_cast<std::size_t>((i + 1) % n)];
        const double da = a.w + sign * a[axis], db = b.w + sign * b[axis];
        if (da >= 0) out[static_cast<std::size_t>(m++)] = a;
        if ((da >= 0) != (db >= 0)) out[static_cast<std::size_t>(m++)] = a + (b - a) * (da / (da - db));
    }
    return m;
}

double Snap(double v, double step) { return std::round(v / step) * step; }

}  // namespace

BackdropView BackdropViewOf(const Camera& camera) {
    BackdropView view;
    view.projection = glm::dmat4(camera.ProjectionMatrix());
    // As Camera::ViewMatrix, less the translation: local +z forward is -z in eye space.
    const glm::dmat3 toWorld(glm::mat3_cast(glm::dquat(camera.transform().rotation())));
    view.rotation = glm::dmat3(1, 0, 0, 0, 1, 0, 0, 0, -1) * glm::transpose(toWorld);
    view.eye = glm::dvec3(camera.transform().position());
    return view;
}

void AddBackdropFills(const BackdropView& view, const Mat4& model, const Color& color, bool lit,
                      std::vector<gl::BatchVertex>& out) {
    const glm::dmat4 m(model);
    const glm::dmat3 linear(m);
    if (std::abs(glm::determinant(linear)) < 1e-12) return;
    const glm::dmat3 normals = glm::transpose(glm::inverse(linear));
    const glm::dvec3 origin = glm::dvec3(m[3]) - view.eye;
    // A mirroring placement turns the faces' winding over on screen, as it does for meshes.
    const bool mirrored = glm::determinant(glm::dmat3(view.projection) * view.rotation * linear) < 0;
    const glm::dvec3 light(gl::MeshLightDirection());
    for (const Face& f : kFaces) {
        Polygon poly, other;
        const glm::dvec3 n(f.n), u(f.u), v(f.v);
        const glm::dvec3 corners[4] = {(n - u - v) * 0.5, (n + u - v) * 0.5, (n + u + v) * 0.5, (n - u + v) * 0.5};
        for (int i = 0; i < 4; ++i) {
            const glm::dvec3 eye = view.rotation * (origin + linear * corners[i]);
            poly[static_cast<std::size_t>(i)] = view.projection * glm::dvec4(eye, 1.0);
        }
        int count = 4;
        for (int axis = 0; axis < 3 && count >= 3; ++axis)
            for (double sign : {1.0, -1.0}) {
                if (count < 3) break;
                count = ClipPlane(poly, count, axis, sign, other);
                std::swap(poly, other);
            }
        if (count < 3) continue;
        std::array<Vec3, 10> ndc{};
        double area = 0;
        for (int i = 0; i < count; ++i) {
            const glm::dvec4& c = poly[static_cast<std::size_t>(i)];
            ndc[static_cast<std::size_t>(i)] = Vec3(static_cast<float>(Snap(c.x / c.w, kXyStep)),
                                                    static_cast<float>(Snap(c.y / c.w, kXyStep)),
                                                    static_cast<float>(std::clamp(Snap(c.z / c.w, kDepthStep), -1.0, 1.0)));
        }
        for (int i = 0; i < count; ++i) {
            const Vec3& a = ndc[static_cast<std::size_t>(i)];
            const Vec3& b = ndc[static_cast<std::size_t>((i + 1) % count)];
            area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        // The eye space mirrors the world: a face turned to the camera winds clockwise on
        // screen, and the mesh path culls the others.
        if (area == 0 || (area < 0) == mirrored) continue;
        double shade = 1.0;
        if (lit) shade = 0.5 + 0.5 * std::max(glm::dot(glm::normalize(normals * n), light), 0.0);
        const Color c(static_cast<float>(color.r * shade), static_cast<float>(color.g * shade),
                      static_cast<float>(color.b * shade), 1.0f);
        for (int i = 1; i + 1 < count; ++i)
            for (int k : {0, i, i + 1}) out.push_back(gl::MakeVertex(ndc[static_cast<std::size_t>(k)], 0, 0, c, gl::Page::Plain));
    }
}

}  // namespace eng
