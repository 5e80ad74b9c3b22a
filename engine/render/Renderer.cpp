#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Backdrop.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/Pictures.h"
#include "engine/render/gl/UiDrawer.h"
#include "platform/Platform.h"

namespace eng {

void SpriteDrawOrder(const std::vector<SpriteSortKey>& keys, const Vec3& axis, std::vector<std::size_t>& order,
                     std::vector<float>& distance) {
    distance.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) distance[i] = glm::dot(keys[i].position, axis);
    order.resize(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (distance[a] != distance[b]) return distance[a] > distance[b];
        if (keys[a].sortingOrder != keys[b].sortingOrder) return keys[a].sortingOrder < keys[b].sortingOrder;
        return keys[a].creation < keys[b].creation;
    });
}

std::vector<std::size_t> SpriteDrawOrder(const std::vector<SpriteSortKey>& keys, const Vec3& axis) {
    std::vector<std::size_t> order;
    std::vector<float> distance;
    SpriteDrawOrder(keys, axis, order, distance);
    return order;
}

// What a busy frame of the game holds, with room to spare (at most some 900 triangles and
// 120 sprites in long autoplayed games): the lists start this large, so that a frame busier
// than all before it does not allocate in the middle of a game.
constexpr std::size_t kBusyTriangles = 2048, kBusySprites = 512, kBusyEffects = 64, kBusyMeshes = 32;

struct Renderer::Impl {
    Impl(plat::Platform& p, std::future<SpriteAtlas> atlas)
        : platform(p), device([&p](const char* name) { return p.GetGlProc(name); }), pictures(device, std::move(atlas)) {
        items.reserve(kBusyTriangles);
        shown.reserve(kBusyTriangles);
        for (auto* list : {&prevSeq, &lisParent}) list->reserve(kBusyTriangles);
        for (auto* list : {&bySeq, &lisTails}) list->reserve(kBusyTriangles);
        kept.reserve(kBusyTriangles);
        meshes.reserve(kBusyMeshes);
        meshMatrices.reserve(kBusyMeshes);
        meshOrder.reserve(kBusyMeshes);
        meshDistance.reserve(kBusyMeshes);
        meshBoxes.reserve(kBusyMeshes);
        fills.reserve(64);
        sprites.reserve(kBusySprites);
        effects.reserve(kBusyEffects);
        emitters.reserve(kBusyEffects);
        keys.reserve(kBusySprites);
        spriteMatrices.reserve(kBusySprites);
        spriteOrder.reserve(kBusySprites);
        spriteDistance.reserve(kBusySprites);
    }

    void Collect(Scene& scene);
    void DrawSprites(const Vec3& axis);
    void DrawParticles(const Camera& camera);
    // The frame's triangles as keys with their screen boxes. True when rects holds where it
    // differs from the last frame (empty: nowhere); false when it must be drawn whole.
    bool Damage(int w, int h);
    void RememberFrame(int w, int h, unsigned int fb, const Color& clear);

    // Where a frame is drawn, and how it reaches the window.
    struct Target {
        unsigned int platformFb = 0, fb = 0;
        bool viaKept = false, backKept = false, backLost = false;
        bool directLost = false;  // drawn straight onto a kept back buffer that was made again
    };
    // Render's steps.
    Target ChooseTarget(int w, int h, bool keeps, bool depth);
    // Whether the frame's target needs a depth buffer: while the scene draws depth-tested
    // meshes, and on until another scene is drawn (meshes that come and go, a coin of the
    // board, do not make and free a full-window buffer each time).
    bool WantsDepth(const Scene& scene);
    const Scene* depthScene = nullptr;
    void HideWorld();
    void OrderSprites(const Vec3& axis);
    void DrawCameras(int w, int h, const Vec3& axis);
    void OrderMeshes(const Mat4& view);
    void DrawBackdrops(const Camera& cam);
    void FinishDirect(const Target& t, int w, int h);
    void FinishDeferred(const Target& t, int w, int h, const Color& clear, bool keeps, bool cacheLayer);
    bool chooseWindowMode = false;  // keepsFrame is not set
    void KeepIdle(const Target& t, int w, int h, const Color& clear);
    void Present(const Target& t);

    plat::Platform& platform;
    gl::GlDevice device;
    gl::PictureSet pictures;
    gl::UiDrawer ui{device, pictures};
    int lastDrawCalls = 0;
    bool lastDrawn = false;
    long lastFilled = 0;
    unsigned int lastTarget = 0;  // where the last frame was drawn, for ReadPixels

    // What the target shows, to compare the next frame with.
    struct Item {
        std::uint64_t key;     // what the triangle (or mesh) looks like and where
        float x0, y0, x1, y1;  // pixels
        std::uint32_t seq;     // its place in the frame's drawing order
        std::uint16_t age = 0;  // frames it has looked the same, where it is
    };
    std::vector<Item> items, shown;
    // Damage's steps.
    void ItemsOfFrame(int w, int h);
    void OrderForLayer();
    bool MarkItem(const Item& it, int w, int h, int cols, int rows);
    bool MarkUnpaired(int w, int h, int cols, int rows);
    bool MarkReordered(int w, int h, int cols, int rows);
    void DirtyRuns(int cols, int rows);
    void JoinRects();
    bool haveShown = false;
    int shownW = 0, shownH = 0;
    unsigned int shownFb = 0;
    Color shownClear{};
    int framesSinceWhole = 0;
    // A window whose frames keep changing much of it (a view that moves every frame) is drawn
    // straight onto its back buffer: the kept target would only add a copy of those pixels.
    // Once frames change little of it again, or nothing, the kept target is back.
    bool direct = false;
    int directStreak = 0;
    void ChooseWindowMode(float damagedShare);  // 0: nothing changed, 1: drawn whole
    std::vector<std::uint8_t> dirtyCells;
    // Damage's working space, by place in the drawing order.
    std::vector<std::int32_t> prevSeq, lisParent;
    std::vector<std::uint32_t> bySeq, lisTails;
    std::vector<std::uint8_t> kept;
    std::vector<gl::GlDevice::PixelRect> rects;
    std::vector<std::size_t> passItemStart;

    // The cached layer holds the picture of the items that have looked the same, in the same
    // places, for kLayerFrames frames, drawn in their order; the frame draws the rest over a
    // copy of it. Drawing order must be kept, so a still item joins the layer only when no
    // changing item drawn before it overlaps it (its box, in damage cells): then every pixel
    // sees its layer items before its changing ones, as in the frame itself. That keeps the
    // floor and the settled cubes of the block puzzle in the layer while the few changing
    // things (a dragged piece, a mesh that comes and goes first in the order) are drawn over.
    std::vector<std::uint32_t> drawSeq;  // the frame's items (their seq) in drawing order
    std::vector<std::uint64_t> layerKeys;  // the layer's items, in drawing order
    std::vector<std::uint8_t> inLayer, candidate, overCells;
    bool layerValid = false;
    int layerW = 0, layerH = 0;
    Color layerClear{};
    int framesSinceLayer = 0;
    int rebuildWait = 30;  // frames between builds on frames not drawn whole
    int lastItems = 0, lastLayerItems = 0;
    // Which of this frame's items the layer serves (in inLayer, by place in the drawing
    // order; returns how many, 0: none), building the layer again when more has kept still.
    std::size_t LayerPlan(int w, int h, const Color& clear, bool drawnWhole, bool build);

    // Scratch, refilled each frame.
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
    std::vector<SpriteRenderer*> sprites;
    std::vector<ParticleEffect*> effects;
    std::vector<ParticleEmitter*> emitters;
    std::vector<SpriteSortKey> keys;
    std::vector<Mat4> spriteMatrices;
    std::vector<std::size_t> spriteOrder;
    std::vector<float> spriteDistance;
    std::vector<Mat4> meshMatrices;
    std::vector<std::size_t> meshOrder;
    std::vector<float> meshDistance;
    std::vector<gl::BatchVertex> fills;
    std::vector<gl::GlDevice::PixelBox> meshBoxes;
    void MeshBoxes();
};

namespace {

plat::Platform& RequireGl(plat::Platform& p) {
    if (!p.HasGl()) throw std::runtime_error("cannot draw: the platform has no GL context (headless without drawing)");
    return p;
}

std::future<SpriteAtlas> Ready(SpriteAtlas atlas) {
    std::promise<SpriteAtlas> ready;
    ready.set_value(std::move(atlas));
    return ready.get_future();
}

}  // namespace

// The copy onto a window is not warmed here on a pixel of its own: the first frame compiles it
// for the target it copies from, and a warm-up on a stand-in target cost that frame more
// than it saved.
Renderer::Renderer(plat::Platform& platform, std::future<SpriteAtlas> atlas)
    : impl_(std::make_unique<Impl>(RequireGl(platform), std::move(atlas))) {}

Renderer::Renderer(plat::Platform& platform, SpriteAtlas atlas) : Renderer(platform, Ready(std::move(atlas))) {}

Renderer::~Renderer() = default;

void Renderer::Finish() { impl_->device.api().Finish(); }

void Renderer::ReleaseLettersAfterUpload() { impl_->pictures.releaseLettersAfterUpload = true; }

int Renderer::lastDrawCalls() const { return impl_->lastDrawCalls; }

int Renderer::lastNearestTriangles() const { return impl_->device.nearestTriangles(); }

void Renderer::Impl::Collect(Scene& scene) {
    cameras.clear();
    meshes.clear();
    sprites.clear();
    effects.clear();
    emitters.clear();
    for (const auto& obj : scene.objects()) {
        if (obj->destroyed() || !obj->activeInHierarchy()) continue;
        for (const auto& c : obj->components()) {
            if (!c->enabled) continue;
            Component* raw = c.get();
            if (auto* m = ComponentAs<MeshRenderer>(raw)) meshes.push_back(m);
            else if (auto* s = ComponentAs<SpriteRenderer>(raw)) sprites.push_back(s);
            else if (auto* e = ComponentAs<ParticleEffect>(raw)) effects.push_back(e);
            else if (auto* em = ComponentAs<ParticleEmitter>(raw)) emitters.push_back(em);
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
        const bool o = pic.found && pic.opaque;
        if (s.part == Vec4(0.0f, 0.0f, 1.0f, 1.0f)) {
            device.AddQuad(gl::MakeVertex(corner(-hx, -hy), pic.u0, pic.v1, color, pic.page, o),
                           gl::MakeVertex(corner(hx, -hy), pic.u1, pic.v1, color, pic.page, o),
                           gl::MakeVertex(corner(hx, hy), pic.u1, pic.v0, color, pic.page, o),
                           gl::MakeVertex(corner(-hx, hy), pic.u0, pic.v0, color, pic.page, o));
            continue;
        }
        // The picture's rows run downward, the quad's y upward.
        const auto x = [&](float f) { return -hx + 2 * hx * f; };
        const auto y = [&](float f) { return -hy + 2 * hy * f; };
        const auto u = [&](float f) { return pic.u0 + (pic.u1 - pic.u0) * f; };
        const auto v = [&](float f) { return pic.v1 + (pic.v0 - pic.v1) * f; };
        const Vec4& p = s.part;
        device.AddQuad(gl::MakeVertex(corner(x(p.x), y(p.y)), u(p.x), v(p.y), color, pic.page, o),
                       gl::MakeVertex(corner(x(p.z), y(p.y)), u(p.z), v(p.y), color, pic.page, o),
                       gl::MakeVertex(corner(x(p.z), y(p.w)), u(p.z), v(p.w), color, pic.page, o),
                       gl::MakeVertex(corner(x(p.x), y(p.w)), u(p.x), v(p.w), color, pic.page, o));
    }
}

void Renderer::Impl::DrawParticles(const Camera& camera) {
    if (effects.empty() && emitters.empty()) return;
    // Each particle is a small square turned to face the camera.
    const Vec3 right = camera.transform().right();
    const Vec3 up = camera.transform().up();
    const gl::Picture pic = pictures.Sprite("particle");
    Vec3 r{0.0f}, u{0.0f};
    const auto square = [&](const Vec3& at, float age, float lifetime, const Color& from, const Color& to) {
        const float t = lifetime > 0 ? age / lifetime : 1.0f;
        Color c = Color::Lerp(from, to, t);
        if (!pic.found) c = Color(gl::kPlaceholderColor.r, gl::kPlaceholderColor.g, gl::kPlaceholderColor.b, c.a);
        device.AddQuad(gl::MakeVertex(at - r - u, pic.u0, pic.v1, c, pic.page),
                       gl::MakeVertex(at + r - u, pic.u1, pic.v1, c, pic.page),
                       gl::MakeVertex(at + r + u, pic.u1, pic.v0, c, pic.page),
                       gl::MakeVertex(at - r + u, pic.u0, pic.v0, c, pic.page));
    };
    for (const ParticleEffect* e : effects) {
        r = right * (e->size * 0.5f), u = up * (e->size * 0.5f);
        for (const ParticleEffect::Particle& p : e->particles())
            if (p.age < e->lifetime) square(p.position, p.age, e->lifetime, e->startColor, e->endColor);
    }
    for (const ParticleEmitter* e : emitters) {
        r = right * (e->startSize * 0.5f), u = up * (e->startSize * 0.5f);
        for (const ParticleEmitter::Particle& p : e->particles())
            square(p.position, p.age, p.lifetime, e->startColor, e->endColor);
    }
}

namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdULL;
}

std::uint64_t HashBytes(const void* data, std::size_t n, std::uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = Mix(h, v);
    }
    for (; i < n; ++i) h = Mix(h, p[i]);
    return h;
}

// Damaged cells are this many pixels square: small enough that a changed digit, caption or
// particle brings little of its neighbours with it (16 filled 8 % more of the block puzzle's
// drawn frames than 8, 32 more again), large enough that a frame's list of them stays short
// (4 saved little more and marks four times the cells).
constexpr int kCell = 8;
// Beyond this share of the target a partial redraw saves too little to bother.
constexpr float kWholeShare = 0.6f;
constexpr std::size_t kMaxRects = 8;
// What one more rectangle costs, in pixels filled: with 8-pixel cells, 24 K filled the
// block puzzle's drawn frames 14 % less than 48 K and took some 4 % less CPU in a window.
constexpr long kRectCostPixels = 24 * 1024;

}  // namespace

// Every triangle of the frame's passes and every mesh, as an item with its pixel box.
void Renderer::Impl::ItemsOfFrame(int w, int h) {
    const std::vector<gl::BatchVertex>& v = device.frameVertices();
    items.clear();
    // Grows an item's pixel box to hold a point given in clip space.
    const auto enclose = [w, h](Item& item, const Vec4& clip) {
        if (clip.w <= 0) {
            // Behind the eye, a corner projects nowhere sensible: the item may reach anywhere.
            item.x0 = item.y0 = -1.0f;
            item.x1 = static_cast<float>(w) + 1.0f, item.y1 = static_cast<float>(h) + 1.0f;
            return;
        }
        const float iw = 1.0f / clip.w;
        const float x = (clip.x * iw + 1.0f) * 0.5f * static_cast<float>(w);
        const float y = (clip.y * iw + 1.0f) * 0.5f * static_cast<float>(h);
        item.x0 = std::min(item.x0, x), item.y0 = std::min(item.y0, y);
        item.x1 = std::max(item.x1, x), item.y1 = std::max(item.y1, y);
    };
    passItemStart.clear();
    for (std::size_t p = 0; p < device.framePasses().size(); ++p) {
        const gl::GlDevice::Pass& pass = device.framePasses()[p];
        passItemStart.push_back(items.size());
        if (pass.runCount == 0) continue;
        // The pass's projection is in every key: a camera that moves moves every triangle.
        const std::uint64_t passKey =
            HashBytes(&pass.viewProj, sizeof(Mat4), Mix(p, (pass.depthTest ? 1u : 0u) | (pass.depthWrite ? 2u : 0u)));
        const std::size_t first = static_cast<std::size_t>(device.RunFirst(pass.firstRun));
        const std::size_t end = static_cast<std::size_t>(device.RunEnd(pass.firstRun + pass.runCount - 1));
        for (std::size_t t = first; t + 2 < end; t += 3) {
            const std::uint64_t own = HashBytes(&v[t], 3 * sizeof(gl::BatchVertex), passKey);
            Item item{own, 1e30f, 1e30f, -1e30f, -1e30f, static_cast<std::uint32_t>(items.size())};
            for (std::size_t k = t; k < t + 3; ++k) enclose(item, pass.viewProj * Vec4(v[k].x, v[k].y, v[k].z, 1.0f));
            items.push_back(item);
        }
    }
    for (const gl::GlDevice::MeshCmd& m : device.frameMeshes()) {
        std::uint64_t own = Mix(static_cast<std::uint64_t>(m.kind), (m.lit ? 2u : 0u) | (m.mirrored ? 1u : 0u));
        own = HashBytes(&m.mvp, sizeof(Mat4), own);
        own = HashBytes(&m.color, sizeof(Color), own);
        Item item{own, 1e30f, 1e30f, -1e30f, -1e30f, static_cast<std::uint32_t>(items.size())};
        // Every mesh lies within the unit cube around its origin, scaled by its transform.
        for (int corner = 0; corner < 8; ++corner)
            enclose(item, m.mvp * Vec4(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f, 1.0f));
        items.push_back(item);
    }
}

// The items in drawing order (each pass's meshes, then its triangles), for the layer.
void Renderer::Impl::OrderForLayer() {
    drawSeq.clear();
    const std::size_t meshItems = items.size() - device.frameMeshes().size();
    for (std::size_t p = 0; p < device.framePasses().size(); ++p) {
        const gl::GlDevice::Pass& pass = device.framePasses()[p];
        for (std::size_t m = pass.firstMesh; m < pass.firstMesh + pass.meshCount; ++m)
            drawSeq.push_back(static_cast<std::uint32_t>(meshItems + m));
        const std::size_t end = p + 1 < passItemStart.size() ? passItemStart[p + 1] : meshItems;
        for (std::size_t t = passItemStart[p]; t < end; ++t) drawSeq.push_back(static_cast<std::uint32_t>(t));
    }
}

// Marks the cells under an item's box; false when the box is off the target.
bool Renderer::Impl::MarkItem(const Item& it, int w, int h, int cols, int rows) {
    if (it.x1 < 0 || it.y1 < 0 || it.x0 > static_cast<float>(w) || it.y0 > static_cast<float>(h)) return false;
    // A pixel of margin: filtering and antialiasing reach just past the vertices.
    const int c0 = std::clamp(static_cast<int>((it.x0 - 1.0f) / kCell), 0, cols - 1);
    const int c1 = std::clamp(static_cast<int>((it.x1 + 1.0f) / kCell), 0, cols - 1);
    const int r0 = std::clamp(static_cast<int>((it.y0 - 1.0f) / kCell), 0, rows - 1);
    const int r1 = std::clamp(static_cast<int>((it.y1 + 1.0f) / kCell), 0, rows - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) dirtyCells[static_cast<std::size_t>(r * cols + c)] = 1;
    return true;
}

// Both sorted: what only one of the two frames has is where the picture changed. What
// both have is paired up, and remembers where it stood in the last frame's order.
bool Renderer::Impl::MarkUnpaired(int w, int h, int cols, int rows) {
    bool any = false;
    const std::size_t n = items.size();
    prevSeq.assign(n, -1);
    bySeq.resize(n);
    for (std::size_t i = 0; i < n; ++i) bySeq[items[i].seq] = static_cast<std::uint32_t>(i);
    std::size_t a = 0, b = 0;
    while (a < n || b < shown.size()) {
        if (b == shown.size() || (a < n && items[a].key < shown[b].key)) {
            any |= MarkItem(items[a++], w, h, cols, rows);
        } else if (a == n || shown[b].key < items[a].key) {
            any |= MarkItem(shown[b++], w, h, cols, rows);
        } else {
            prevSeq[items[a].seq] = static_cast<std::int32_t>(shown[b].seq);
            items[a].age = static_cast<std::uint16_t>(std::min(shown[b].age + 1, 60000));
            ++a, ++b;
        }
    }
    return any;
}

// Paired triangles that changed places in the drawing order (a sprite moving in front of
// another) change the picture where they overlap. The longest run of them that kept its
// order stays; every other one is marked, so of any two that swapped, one is, and its
// box holds their overlap.
bool Renderer::Impl::MarkReordered(int w, int h, int cols, int rows) {
    bool any = false;
    const std::size_t n = items.size();
    lisTails.clear();
    lisParent.assign(n, -1);
    for (std::size_t s = 0; s < n; ++s) {
        if (prevSeq[s] < 0) continue;
        const auto at = std::lower_bound(lisTails.begin(), lisTails.end(), prevSeq[s],
                                         [&](std::uint32_t t, std::int32_t p) { return prevSeq[t] < p; });
        if (at != lisTails.begin()) lisParent[s] = static_cast<std::int32_t>(*(at - 1));
        if (at == lisTails.end()) lisTails.push_back(static_cast<std::uint32_t>(s));
        else *at = static_cast<std::uint32_t>(s);
    }
    kept.assign(n, 0);
    for (std::int32_t s = lisTails.empty() ? -1 : static_cast<std::int32_t>(lisTails.back()); s >= 0; s = lisParent[s])
        kept[static_cast<std::size_t>(s)] = 1;
    for (std::size_t s = 0; s < n; ++s)
        if (prevSeq[s] >= 0 && !kept[s]) any |= MarkItem(items[bySeq[s]], w, h, cols, rows);
    return any;
}

// Runs of dirty cells along each row; a run with the same span as one in the row below
// extends it upwards.
void Renderer::Impl::DirtyRuns(int cols, int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols;) {
            if (!dirtyCells[static_cast<std::size_t>(r * cols + c)]) {
                ++c;
                continue;
            }
            int e = c;
            while (e + 1 < cols && dirtyCells[static_cast<std::size_t>(r * cols + e + 1)]) ++e;
            const gl::GlDevice::PixelRect run{c * kCell, r * kCell, (e - c + 1) * kCell, kCell};
            bool joined = false;
            for (auto& q : rects) {
                if (q.y + q.h == run.y && q.x == run.x && q.w == run.w) {
                    q.h += kCell;
                    joined = true;
                    break;
                }
            }
            if (!joined) rects.push_back(run);
            c = e + 1;
        }
    }
}

namespace {
long AreaOf(const gl::GlDevice::PixelRect& r) { return static_cast<long>(r.w) * r.h; }

gl::GlDevice::PixelRect Bounds(const gl::GlDevice::PixelRect& a, const gl::GlDevice::PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return gl::GlDevice::PixelRect{x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

// Every rectangle draws every pass again, and a draw costs the software rasteriser
// about as much as this many pixels: two rectangles join when their bounds cost less.
void Renderer::Impl::JoinRects() {
    for (;;) {
        long bestExtra = kRectCostPixels;
        std::size_t bi = 0, bj = 0;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const long extra = AreaOf(Bounds(rects[i], rects[j])) - AreaOf(rects[i]) - AreaOf(rects[j]);
                if (extra < bestExtra) bestExtra = extra, bi = i, bj = j;
            }
        if (bi == bj) break;
        rects[bi] = Bounds(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    while (rects.size() > kMaxRects) {
        rects[0] = Bounds(rects[0], rects.back());
        rects.pop_back();
    }
}

bool Renderer::Impl::Damage(int w, int h) {
    ItemsOfFrame(w, h);
    OrderForLayer();
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.key != b.key ? a.key < b.key : a.seq < b.seq; });

    const int cols = (w + kCell - 1) / kCell, rows = (h + kCell - 1) / kCell;
    dirtyCells.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    // Runs are separated by a clean cell, so a row holds at most half its cells' worth.
    rects.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>((cols + 1) / 2));
    const bool unpaired = MarkUnpaired(w, h, cols, rows);
    const bool reordered = MarkReordered(w, h, cols, rows);
    rects.clear();
    if (!unpaired && !reordered) return true;

    DirtyRuns(cols, rows);
    JoinRects();
    long area = 0;
    for (const auto& r : rects) area += AreaOf(r);
    return static_cast<float>(area) <= kWholeShare * static_cast<float>(w) * static_cast<float>(h);
}

namespace {
// Frames an item must keep still before the layer takes it; a layer is built again at most
// every kLayerRebuildFrames frames (longer, up to kLayerLongestWait, while layers keep being
// spoilt soon after their build) unless the frame is drawn whole anyway (building draws the
// layer's part of the frame whole).
constexpr int kLayerFrames = 6, kLayerRebuildFrames = 30, kLayerLongestWait = 480;
}  // namespace

std::size_t Renderer::Impl::LayerPlan(int w, int h, const Color& clear, bool drawnWhole, bool build) {
    const std::size_t n = drawSeq.size();
    const int cols = (w + kCell - 1) / kCell, rows = (h + kCell - 1) / kCell;
    // Walks the items in order: an item that wants the layer gets it unless a changing item
    // before it covers one of its cells; every other item marks its cells.
    const auto plan = [&](std::vector<std::uint8_t>& mask, const auto& wants) {
        mask.assign(n, 0);
        overCells.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
        std::size_t taken = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Item& it = items[bySeq[drawSeq[i]]];
            const int c0 = std::clamp(static_cast<int>((it.x0 - 1.0f) / kCell), 0, cols - 1);
            const int c1 = std::clamp(static_cast<int>((it.x1 + 1.0f) / kCell), 0, cols - 1);
            const int r0 = std::clamp(static_cast<int>((it.y0 - 1.0f) / kCell), 0, rows - 1);
            const int r1 = std::clamp(static_cast<int>((it.y1 + 1.0f) / kCell), 0, rows - 1);
            bool free = wants(i, it);
            for (int r = r0; r <= r1 && free; ++r)
                for (int c = c0; c <= c1 && free; ++c) free = !overCells[static_cast<std::size_t>(r * cols + c)];
            if (free) {
                mask[i] = 1;
                ++taken;
                continue;
            }
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) overCells[static_cast<std::size_t>(r * cols + c)] = 1;
        }
        return taken;
    };
    ++framesSinceLayer;
    std::size_t served = 0;
    if (layerValid && layerW == w && layerH == h && layerClear.r == clear.r && layerClear.g == clear.g &&
        layerClear.b == clear.b) {
        // The layer's items must all be here, in their order, with nothing changing under them.
        std::size_t next = 0;
        const std::size_t taken = plan(inLayer, [&](std::size_t, const Item& it) {
            if (next < layerKeys.size() && it.key == layerKeys[next]) return ++next, true;
            return false;
        });
        if (next == layerKeys.size() && taken == layerKeys.size()) {
            served = taken;
        } else {
            // A layer that did not outlive its wait was not worth its build: wait longer
            // before the next (a home screen whose one animation keeps spoiling it).
            layerValid = false;
            rebuildWait = framesSinceLayer < 2 * rebuildWait ? std::min(rebuildWait * 2, kLayerLongestWait)
                                                             : kLayerRebuildFrames;
        }
    }
    if (served == 0) inLayer.assign(n, 0);
    if (!build) return served;
    const std::size_t still = plan(candidate, [](std::size_t, const Item& it) { return it.age >= kLayerFrames; });
    // Worth a build when it takes a good share more of the frame than the layer serves now.
    if (still > served + std::max<std::size_t>(8, n / 8) && framesSinceLayer >= (drawnWhole ? kLayerFrames : rebuildWait)) {
        device.BuildLayer(clear, candidate);
        layerKeys.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (candidate[i]) layerKeys.push_back(items[bySeq[drawSeq[i]]].key);
        layerValid = true;
        layerW = w, layerH = h, layerClear = clear;
        framesSinceLayer = 0;
        std::swap(inLayer, candidate);
        served = still;
    }
    return served;
}

void Renderer::Impl::RememberFrame(int w, int h, unsigned int fb, const Color& clear) {
    std::swap(shown, items);
    haveShown = true;
    shownW = w;
    shownH = h;
    shownFb = fb;
    shownClear = clear;
}

bool Renderer::Impl::WantsDepth(const Scene& scene) {
    if (!meshes.empty()) depthScene = &scene;
    else if (depthScene != &scene) depthScene = nullptr;
    return depthScene != nullptr;
}

Renderer::Impl::Target Renderer::Impl::ChooseTarget(int w, int h, bool keeps, bool depth) {
    Target t;
    t.platformFb = platform.FramebufferId();
    // A window's back buffer is undefined after a swap: a window draws into a target of its
    // own that keeps its picture, so only what changed is drawn, and copies it to the window.
    // A window made without depth draws its meshes there too, whole as it would draw them.
    t.viaKept = t.platformFb == 0 && (keeps || (depth && !device.WindowHasDepth()));
    // Where the window keeps its back buffer too (it is shown by copying parts of it), only
    // the changed rectangles are copied there, and the platform shows only those.
    t.backKept = t.viaKept && platform.KeepsBackBuffer();
    // A back buffer made again (the window changed size) must be given the whole frame.
    t.backLost = t.backKept && !platform.BackBufferHoldsFrame();
    t.directLost = t.platformFb == 0 && !t.viaKept && platform.KeepsBackBuffer() && !platform.BackBufferHoldsFrame();
    t.fb = t.viaKept ? device.KeptTarget(w, h, depth) : t.platformFb;
    return t;
}

// A menu drawn over the whole screen hides the world: its fill would be wasted, and a
// menu of one colour is drawn by the clear itself.
void Renderer::Impl::HideWorld() {
    meshes.clear();
    sprites.clear();
    effects.clear();
    emitters.clear();
}

// Sprites are ordered once; every camera draws them in the same order.
void Renderer::Impl::OrderSprites(const Vec3& axis) {
    keys.clear();
    spriteMatrices.clear();
    for (const SpriteRenderer* s : sprites) {
        const Mat4 m = s->transform().WorldMatrix();
        spriteMatrices.push_back(m);
        keys.push_back(SpriteSortKey{Vec3(m[3]), s->sortingOrder, s->gameObject().id()});
    }
    SpriteDrawOrder(keys, axis, spriteOrder, spriteDistance);
}

namespace {
// Whether the unit cube (which holds every mesh) placed by mvp lies wholly beyond one plane
// of the view: such a mesh gives no pixel, but its every vertex would be transformed.
bool OutsideView(const Mat4& mvp) {
    Vec4 clip[8];
    for (int corner = 0; corner < 8; ++corner)
        clip[corner] = mvp * Vec4(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            bool allOut = true;
            for (const Vec4& c : clip) allOut = allOut && c.w + sign * c[axis] < 0;
            if (allOut) return true;
        }
    return false;
}
}  // namespace

void Renderer::Impl::DrawCameras(int w, int h, const Vec3& axis) {
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        Camera& cam = *cameras[i];
        if (i > 0) device.Clear(Color(), false);  // a later camera draws over, on fresh depth
        cam.aspect = aspect;
        const Mat4 viewProj = cam.ProjectionMatrix() * cam.ViewMatrix();
        if (!meshes.empty()) {
            OrderMeshes(cam.ViewMatrix());
            DrawBackdrops(cam);
            device.BeginMeshes();
            for (std::size_t k : meshOrder) {
                const MeshRenderer* m = meshes[k];
                if (m->backdrop && m->mesh == MeshKind::Cube) continue;
                if (OutsideView(viewProj * meshMatrices[k])) continue;
                device.DrawMesh(m->mesh, viewProj, meshMatrices[k], m->color, m->lit);
            }
        }
        device.SetPixelSpace(viewProj);
        DrawSprites(axis);
        DrawParticles(cam);
        // With no solid meshes there is no depth to test against; without the test the
        // software rasteriser takes its fast path for plain 2D quads.
        device.FlushBatch(viewProj, !meshes.empty());
    }
}

// The meshes' pixel boxes from the frame's items, by place in the device's list.
void Renderer::Impl::MeshBoxes() {
    const std::size_t count = device.frameMeshes().size(), first = items.size() - count;
    meshBoxes.resize(count);
    for (std::size_t m = 0; m < count; ++m) {
        const Item& it = items[bySeq[first + m]];
        meshBoxes[m] = gl::GlDevice::PixelBox{it.x0, it.y0, it.x1, it.y1};
    }
    device.SetMeshBoxes(&meshBoxes);
}

// Opaque meshes nearest first, by the depth of their origins: with the depth test, what a
// nearer mesh covers is never shaded for a farther one. Equal depths keep the scene's order.
void Renderer::Impl::OrderMeshes(const Mat4& view) {
    meshMatrices.clear();
    meshDistance.clear();
    for (const MeshRenderer* m : meshes) {
        meshMatrices.push_back(m->transform().WorldMatrix());
        meshDistance.push_back(-(view * meshMatrices.back()[3]).z);
    }
    meshOrder.resize(meshes.size());
    std::iota(meshOrder.begin(), meshOrder.end(), std::size_t{0});
    std::sort(meshOrder.begin(), meshOrder.end(), [&](std::size_t a, std::size_t b) {
        return meshDistance[a] != meshDistance[b] ? meshDistance[a] < meshDistance[b] : a < b;
    });
}

// Backdrops as flat fills, nearest first, in a pass of their own before the meshes: given
// in device coordinates, they draw through an identity projection, testing and writing depth.
void Renderer::Impl::DrawBackdrops(const Camera& cam) {
    fills.clear();
    bool any = false;
    BackdropView view;
    for (std::size_t k : meshOrder) {
        const MeshRenderer* m = meshes[k];
        if (!m->backdrop || m->mesh != MeshKind::Cube) continue;
        if (!any) view = BackdropViewOf(cam), any = true;
        AddBackdropFills(view, meshMatrices[k], m->color, m->lit, fills);
    }
    if (!any) return;
    // Until their own shader is warm, plain fills sample the atlas's white texel, which is
    // known once the atlas is up.
    pictures.Upload();
    for (std::size_t i = 0; i + 2 < fills.size(); i += 3) device.AddTriangle(fills[i], fills[i + 1], fills[i + 2]);
    device.FlushBatch(Mat4(1.0f), true, true);
}

// A frame drawn as it came, whole: shown as it is.
void Renderer::Impl::FinishDirect(const Target& t, int w, int h) {
    if (t.viaKept) device.PresentKept(t.platformFb);
    if (t.backKept) platform.SetPresentRegion({});
    lastDrawn = true;
    lastFilled = static_cast<long>(w) * h;
    lastDrawCalls = device.drawCalls();
}

// Nothing changed: the target already shows this frame.
void Renderer::Impl::KeepIdle(const Target& t, int w, int h, const Color& clear) {
    device.DropDeferred();
    device.WarmNextVariant();  // an idle frame has time for one shader
    lastDrawCalls = 0;
    if (t.backLost) {
        // Nothing to draw, but the window has lost it: copied, and so to be shown.
        device.PresentKept(t.platformFb);
        platform.SetPresentRegion({});
        lastDrawn = true;
    }
    RememberFrame(w, h, t.fb, clear);
}

void Renderer::Impl::Present(const Target& t) {
    if (t.backKept && !t.backLost) {
        device.PresentKept(t.platformFb, rects);
        platform.SetPresentRegion(rects);
    } else if (t.viaKept) {
        device.PresentKept(t.platformFb);
        if (t.backKept) platform.SetPresentRegion({});
    }
}

namespace {
// Frames in a row that decide a switch: long enough that a burst (a panel sliding in) does
// not flip a window back and forth.
constexpr int kWindowModeFrames = 15;
constexpr float kBackToKeptShare = 0.25f;
}  // namespace

void Renderer::Impl::ChooseWindowMode(float damagedShare) {
    // A part redrawn in the kept target costs about as much again to copy onto the window,
    // where a frame drawn straight onto it costs its fill alone: frames that change much
    // count towards the window, frames that change little (or nothing) towards the kept
    // target. Idle frames in the kept target cost nothing and leave the count as it is.
    if (!direct && damagedShare == 0) return;
    const bool counts = direct ? damagedShare <= kBackToKeptShare : damagedShare > kBackToKeptShare;
    directStreak = counts ? directStreak + 1 : 0;
    if (directStreak >= kWindowModeFrames) {
        direct = !direct;
        directStreak = 0;
    }
}

// A deferred frame draws only where it differs from what the target shows, over the
// cached layer where that serves.
void Renderer::Impl::FinishDeferred(const Target& t, int w, int h, const Color& clear, bool keeps, bool cacheLayer) {
    const bool sameTarget = haveShown && shownW == w && shownH == h && shownFb == t.fb &&
                            shownClear.r == clear.r && shownClear.g == clear.g && shownClear.b == clear.b &&
                            !t.directLost;
    // Keys are taken every frame: a frame drawn whole is the next one's reference too.
    const bool partial = Damage(w, h) && sameTarget;
    const bool refreshDue = !keeps && ++framesSinceWhole >= kWindowRefreshFrames;
    const bool idle = partial && rects.empty() && !refreshDue;
    const bool whole = !keeps || !partial;
    if (chooseWindowMode && t.platformFb == 0) {
        long area = 0;
        for (const auto& r : rects) area += static_cast<long>(r.w) * r.h;
        ChooseWindowMode(!partial ? 1.0f : static_cast<float>(area) / (static_cast<float>(w) * static_cast<float>(h)));
    }
    // A window's own depth buffer has another format than the layer's, so the layer's depth
    // cannot be copied onto it (GL refuses the whole copy): drawn straight onto a window, the
    // frame is drawn without the layer.
    if (!t.viaKept && t.platformFb == 0 && !keeps) cacheLayer = false;
    const std::size_t served = LayerPlan(w, h, clear, whole, cacheLayer && !idle);
    if (idle) {
        KeepIdle(t, w, h, clear);
        return;
    }
    if (whole) {
        rects.clear();
        framesSinceWhole = 0;
        lastFilled = static_cast<long>(w) * h;
    } else {
        for (const auto& r : rects) lastFilled += static_cast<long>(r.w) * r.h;
    }
    lastItems = static_cast<int>(device.FrameItemCount());
    lastLayerItems = static_cast<int>(cacheLayer ? served : 0);
    MeshBoxes();
    device.DrawDeferred(clear, rects, cacheLayer && served > 0 ? &inLayer : nullptr);  // no rectangles: whole
    Present(t);
    lastDrawn = true;
    lastDrawCalls = device.drawCalls();
    RememberFrame(w, h, t.fb, clear);
}

void Renderer::Render(Scene& scene) {
    Impl& d = *impl_;
    const int w = d.platform.DrawableWidth(), h = d.platform.DrawableHeight();
    d.lastDrawn = false;
    d.lastFilled = 0;
    d.lastItems = d.lastLayerItems = 0;
    if (w <= 0 || h <= 0) return;  // minimised
    d.device.ResetCounters();
    d.device.blendOnlyAlpha = blendOnlyAlpha;
    d.chooseWindowMode = !keepsFrame.has_value();
    const bool keeps = keepsFrame.value_or(!d.direct);
    d.Collect(scene);
    const gl::UiDrawer::Cover cover = d.ui.Prepare(scene);
    if (cover.hidesWorld) d.HideWorld();
    const Impl::Target target = d.ChooseTarget(w, h, keeps, d.WantsDepth(scene));
    d.lastTarget = target.fb;
    d.device.BeginTarget(target.fb, w, h);

    const Camera* main = d.cameras.empty() ? nullptr : d.cameras.front();
    const Color clear = cover.backdrop.value_or(main ? main->backgroundColor : Color(0, 0, 0, 1));
    // Several cameras draw in order with fresh depth between them: such frames are drawn
    // whole, as they come.
    const bool deferred = d.cameras.size() <= 1;
    if (deferred) {
        d.device.BeginDeferred();
    } else {
        d.haveShown = false;
        d.device.Clear(clear, true);
    }

    const RenderSettings* settings = scene.FindSystem<RenderSettings>();
    const Vec3 axis = settings ? settings->sortAxis : sortAxis;
    d.OrderSprites(axis);
    d.DrawCameras(w, h, axis);
    d.ui.Draw(scene);
    if (deferred) d.FinishDeferred(target, w, h, clear, keeps, cacheLayer);
    else d.FinishDirect(target, w, h);
}

bool Renderer::lastFrameDrawn() const { return impl_->lastDrawn; }

long Renderer::lastFilledPixels() const { return impl_->lastFilled; }

int Renderer::lastItemCount() const { return impl_->lastItems; }

int Renderer::lastLayerItemCount() const { return impl_->lastLayerItems; }

void Renderer::Invalidate() { impl_->haveShown = false; }

void Renderer::RenderEmpty(const Color& color) {
    Impl& d = *impl_;
    d.haveShown = false;  // the target no longer shows the last frame
    const int w = d.platform.DrawableWidth(), h = d.platform.DrawableHeight();
    if (w <= 0 || h <= 0) return;
    d.device.ResetCounters();
    d.lastTarget = d.platform.FramebufferId();
    d.device.BeginTarget(d.lastTarget, w, h);
    d.device.Clear(color, true);
    d.lastDrawCalls = 0;
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    Impl& d = *impl_;
    width = d.platform.DrawableWidth();
    height = d.platform.DrawableHeight();
    if (width <= 0 || height <= 0) return false;
    d.device.ReadPixels(d.lastTarget, width, height, rgba);
    return true;
}

}  // namespace eng
