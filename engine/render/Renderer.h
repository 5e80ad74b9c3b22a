// Draws a scene into the platform's framebuffer with GL: the cameras' backdrops as flat fills,
// their solid meshes nearest first (those in view), then their sprites back to front along the
// sort axis, then particles, then every canvas of the
// UI on top. The host makes one renderer after the platform, with the sprite atlas baked from
// the games' registered pictures, and hooks it to the engine's frame (engine.render); tests and
// screenshots read the picture back with ReadPixels.
#pragma once
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/render/SpriteAtlas.h"

namespace plat {
class Platform;
}

namespace eng {

class Scene;

// Per-scene drawing settings a scene builder may set; a scene without them uses the
// renderer's defaults.
class RenderSettings : public SceneSystem {
public:
    Vec3 sortAxis{0.0f, 0.0f, 1.0f};  // transparent sprites: larger dot(position, axis) is farther
};

// What orders one transparent sprite among the others.
struct SpriteSortKey {
    Vec3 position{0.0f};
    int sortingOrder = 0;
    std::uint64_t creation = 0;  // the object's creation order
};

// Indices into keys in drawing order: farthest along axis first; at equal distance the
// lower sortingOrder, then the earlier created, draws first.
std::vector<std::size_t> SpriteDrawOrder(const std::vector<SpriteSortKey>& keys, const Vec3& axis);
// The same into order, with distance as working space; both keep their capacity.
void SpriteDrawOrder(const std::vector<SpriteSortKey>& keys, const Vec3& axis, std::vector<std::size_t>& order,
                     std::vector<float>& distance);

class Renderer {
public:
    // Draws sprites from atlas, which it owns (BakeAtlasInBackground bakes one from the games'
    // pictures; the first frame with a sprite waits for it). Without one every sprite name is
    // missing and drawn as the magenta placeholder. Throws std::runtime_error when the platform
    // has no GL context or GL cannot be set up.
    Renderer(plat::Platform& platform, std::future<SpriteAtlas> atlas);
    explicit Renderer(plat::Platform& platform, SpriteAtlas atlas = SpriteAtlas());
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The sort axis for scenes without RenderSettings.
    Vec3 sortAxis{0.0f, 0.0f, 1.0f};

    // Engine, step 6 of a frame: draws one frame at the drawable size (does not present).
    void Render(Scene& scene);
    // A clear and nothing else: the baseline of the frame-cost benchmark.
    void RenderEmpty(const Color& color);
    // The last drawn frame, RGBA8, top row first, alpha 255. A window's frame is read from
    // its kept target; with keepsFrame = false, call before Present.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);

    // Waits until every drawing command so far has been carried out (benchmarks).
    void Finish();

    // The process's one renderer frees the shared baked letters once they are uploaded: the GL
    // driver holds its own copy. A renderer made after it draws texts blank. (Its atlas is its
    // own and always freed once uploaded.)
    void ReleaseLettersAfterUpload();

    // Draw calls of the last frame (meshes one each, every batch of pictures one).
    int lastDrawCalls() const;
    // Triangles of the last frame drawn with nearest filtering (pictures on whole pixels at
    // their natural size).
    int lastNearestTriangles() const;

    // A frame whose triangles are those of the frame before is not drawn at all, and where
    // the target keeps its picture between frames only the part that changed is drawn
    // again: on a software rasteriser a frame costs about what it fills. The platform's own
    // offscreen framebuffer keeps its picture; a window's back buffer is undefined after a
    // swap, so a window is drawn into a kept target of the drawable's size (made again when
    // that changes) and each drawn frame is copied onto the back buffer, ready to present;
    // where the platform keeps the back buffer (it presents by copying parts of it), only the
    // changed rectangles are copied and the platform is told to show only those.
    // keepsFrame = false draws straight into the platform's framebuffer instead, whole
    // whenever anything changed and at least every kWindowRefreshFrames. Unset, a window
    // does that while its frames keep being drawn whole anyway (a view that moves every
    // frame), which saves copying every pixel onto the back buffer, and goes back to the
    // kept target once frames could be drawn in part again or hold still.
    std::optional<bool> keepsFrame;
    static constexpr int kWindowRefreshFrames = 30;
    // Opaque pictures and fills are drawn without blending, and pictures on whole pixels at
    // their natural size with nearest filtering (the same pixels, cheaper); off only to compare.
    bool blendOnlyAlpha = true;
    // What has not changed for some frames is drawn once into a layer and copied where the
    // frame is drawn again; only the rest is drawn over it. Off only to compare.
    bool cacheLayer = true;
    // Items (triangles and meshes) the last drawn frame held, and how many of them came from
    // the layer (benchmarks: the layer's hit rate). Both 0 when it drew nothing.
    int lastItemCount() const;
    int lastLayerItemCount() const;
    // Whether the last Render drew: a window must not present a frame that was not drawn.
    bool lastFrameDrawn() const;
    // Pixels the last Render filled (its cleared area), for the benchmarks.
    long lastFilledPixels() const;
    // The next Render draws the whole frame (something else drew into the target).
    void Invalidate();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
