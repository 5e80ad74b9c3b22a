#include "engine/render/Renderer.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/Pictures.h"
#include "engine/render/gl/UiDrawer.h"
#include "platform/Platform.h"

namespace eng {

std::vector<std::size_t> SpriteDrawOrder(const std::vector<SpriteSortKey>& keys, const Vec3& axis) {
    std::vector<float> distance(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) distance[i] = glm::dot(keys[i].position, axis);
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (distance[a] != distance[b]) return distance[a] > distance[b];
        if (keys[a].sortingOrder != keys[b].sortingOrder) return keys[a].sortingOrder < keys[b].sortingOrder;
        return keys[a].creation < keys[b].creation;
    });
    return order;
}

struct Renderer::Impl {
    explicit Impl(plat::Platform& p)
        : platform(p), device([&p](const char* name) { return p.GetGlProc(name); }), pictures(device) {}

    void Collect(Scene& scene);
    void DrawSprites(const Vec3& axis);
    void DrawParticles(const Camera& camera);

    plat::Platform& platform;
    gl::GlDevice device;
    gl::PictureSet pictures;
    gl::UiDrawer ui{device, pictures};
    int lastDrawCalls = 0;

    // Scratch, refilled each frame.
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
    std::vector<SpriteRenderer*> sprites;
    std::vector<ParticleEffect*> effects;
    std::vector<SpriteSortKey> keys;
    std::vector<Mat4> spriteMatrices;
    std::vector<std::size_t> spriteOrder;
};

namespace {

plat::Platform& RequireGl(plat::Platform& p) {
    if (!p.HasGl()) throw std::runtime_error("cannot draw: the platform has no GL context (headless without drawing)");
    return p;
}

}  // namespace

Renderer::Renderer(plat::Platform& platform) : impl_(std::make_unique<Impl>(RequireGl(platform))) {}

Renderer::~Renderer() = default;

void Renderer::Finish() { impl_->device.api().Finish(); }

int Renderer::lastDrawCalls() const { return impl_->lastDrawCalls; }

void Renderer::Impl::Collect(Scene& scene) {
    cameras.clear();
    meshes.clear();
    sprites.clear();
    effects.clear();
    for (const auto& obj : scene.objects()) {
        if (obj->destroyed() || !obj->activeInHierarchy()) continue;
        for (const auto& c : obj->components()) {
            if (!c->enabled) continue;
            Component* raw = c.get();
            if (auto* m = ComponentAs<MeshRenderer>(raw)) meshes.push_back(m);
            else if (auto* s = ComponentAs<SpriteRenderer>(raw)) sprites.push_back(s);
            else if (auto* e = ComponentAs<ParticleEffect>(raw)) effects.push_back(e);
            else if (auto* cam = ComponentAs<Camera>(raw)) cameras.push_back(cam);
        }
    }
    // Equal depths keep creation order, the earlier camera drawing first.
    // An insertion sort: stable, and free of the heap buffer std::stable_sort takes each frame.
    for (std::size_t i = 1; i < cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j) std::swap(cameras[j], cameras[j - 1]);
}

void Renderer::Impl::DrawSprites(const Vec3& axis) {
    for (std::size_t i : spriteOrder) {
        const SpriteRenderer& s = *sprites[i];
        const Mat4& m = spriteMatrices[i];
        gl::Picture pic = pictures.Sprite(s.sprite);
        const Color color = pic.found ? s.color : Color(gl::kPlaceholderColor.r, gl::kPlaceholderColor.g, gl::kPlaceholderColor.b, s.color.a);
        const float hx = s.size.x * 0.5f, hy = s.size.y * 0.5f;
        auto corner = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0.0f, 1.0f)); };
        device.AddQuad(gl::MakeVertex(corner(-hx, -hy), pic.u0, pic.v1, color, pic.page),
                       gl::MakeVertex(corner(hx, -hy), pic.u1, pic.v1, color, pic.page),
                       gl::MakeVertex(corner(hx, hy), pic.u1, pic.v0, color, pic.page),
                       gl::MakeVertex(corner(-hx, hy), pic.u0, pic.v0, color, pic.page));
    }
}

void Renderer::Impl::DrawParticles(const Camera& camera) {
    if (effects.empty()) return;
    // Each particle is a small square turned to face the camera.
    const Vec3 right = camera.transform().right();
    const Vec3 up = camera.transform().up();
    const gl::Picture pic = pictures.Sprite("particle");
    for (const ParticleEffect* e : effects) {
        const float half = e->size * 0.5f;
        const Vec3 r = right * half, u = up * half;
        for (const ParticleEffect::Particle& p : e->particles()) {
            if (p.age >= e->lifetime) continue;
            const float t = e->lifetime > 0 ? p.age / e->lifetime : 1.0f;
            Color c = Color::Lerp(e->startColor, e->endColor, t);
            if (!pic.found) c = Color(gl::kPlaceholderColor.r, gl::kPlaceholderColor.g, gl::kPlaceholderColor.b, c.a);
            device.AddQuad(gl::MakeVertex(p.position - r - u, pic.u0, pic.v1, c, pic.page),
                           gl::MakeVertex(p.position + r - u, pic.u1, pic.v1, c, pic.page),
                           gl::MakeVertex(p.position + r + u, pic.u1, pic.v0, c, pic.page),
                           gl::MakeVertex(p.position - r + u, pic.u0, pic.v0, c, pic.page));
        }
    }
}

void Renderer::Render(Scene& scene) {
    Impl& d = *impl_;
    const int w = d.platform.DrawableWidth(), h = d.platform.DrawableHeight();
    if (w <= 0 || h <= 0) return;  // minimised
    d.device.ResetCounters();
    d.device.BeginTarget(d.platform.FramebufferId(), w, h);
    d.Collect(scene);

    const Camera* main = d.cameras.empty() ? nullptr : d.cameras.front();
    d.device.Clear(main ? main->backgroundColor : Color(0, 0, 0, 1), true);

    // Sprites are ordered once; every camera draws them in the same order.
    const RenderSettings* settings = scene.FindSystem<RenderSettings>();
    const Vec3 axis = settings ? settings->sortAxis : sortAxis;
    d.keys.clear();
    d.spriteMatrices.clear();
    for (const SpriteRenderer* s : d.sprites) {
        const Mat4 m = s->transform().WorldMatrix();
        d.spriteMatrices.push_back(m);
        d.keys.push_back(SpriteSortKey{Vec3(m[3]), s->sortingOrder, s->gameObject().id()});
    }
    d.spriteOrder = SpriteDrawOrder(d.keys, axis);

    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    for (std::size_t i = 0; i < d.cameras.size(); ++i) {
        Camera& cam = *d.cameras[i];
        if (i > 0) d.device.Clear(Color(), false);  // a later camera draws over, on fresh depth
        cam.aspect = aspect;
        const Mat4 viewProj = cam.ProjectionMatrix() * cam.ViewMatrix();
        if (!d.meshes.empty()) {
            d.device.BeginMeshes();
            for (const MeshRenderer* m : d.meshes)
                d.device.DrawMesh(m->mesh, viewProj, m->transform().WorldMatrix(), m->color, m->lit);
        }
        d.DrawSprites(axis);
        d.DrawParticles(cam);
        // With no solid meshes there is no depth to test against; without the test the
        // software rasteriser takes its fast path for plain 2D quads.
        d.device.FlushBatch(viewProj, !d.meshes.empty());
    }

    d.ui.Draw(scene);
    d.lastDrawCalls = d.device.drawCalls();
}

void Renderer::RenderEmpty(const Color& color) {
    Impl& d = *impl_;
    const int w = d.platform.DrawableWidth(), h = d.platform.DrawableHeight();
    if (w <= 0 || h <= 0) return;
    d.device.ResetCounters();
    d.device.BeginTarget(d.platform.FramebufferId(), w, h);
    d.device.Clear(color, true);
    d.lastDrawCalls = 0;
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    Impl& d = *impl_;
    width = d.platform.DrawableWidth();
    height = d.platform.DrawableHeight();
    if (width <= 0 || height <= 0) return false;
    d.device.ReadPixels(d.platform.FramebufferId(), width, height, rgba);
    return true;
}

}  // namespace eng
