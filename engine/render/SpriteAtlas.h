// The picture page a renderer draws every sprite, UI image and particle from, baked from the
// pictures the games registered (eng::Content): each drawn in code into its own canvas, white or
// grey where the game tints them, coloured where they are fixed, then packed on one page. The
// renderer owns its atlas, uploads pixels() once and looks regions up by name.
#pragma once
#include <cstdint>
#include <filesystem>
#include <future>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Content.h"

namespace eng {

// Where one picture lies in the atlas: UVs in [0,1] with v measured from the top row,
// and the picture's size in pixels.
struct AtlasRegion {
    float u0, v0, u1, v1;
    int w, h;
    bool opaque = false;  // every pixel fully covered: nothing behind it shows through
    bool white = false;   // every pixel opaque white: the picture draws as its tint alone
};

class SpriteAtlas {
public:
    // The page is this wide and at most this tall (every GL ES 3 device and WebGL2 takes
    // 2048); its height is that of its shelves, so a page of one game stays small.
    static constexpr int kWidth = 1024;
    static constexpr int kMaxHeight = 2048;

    // No pictures: every name is missing.
    SpriteAtlas();
    // Draws every picture (on the machine's cores) and packs them on shelves, tallest first,
    // pictures of one height in the order given. Throws std::runtime_error naming the first
    // picture that does not fit on the page. A name given twice keeps its first picture.
    // A draw function that throws costs only its own picture: that one stays transparent,
    // one warning names it and what was thrown, and blank() lists it; the game still starts.
    explicit SpriteAtlas(std::span<const PictureRecipe> pictures);
    // The atlas of pictures read from cacheDir when this build made it there from the same
    // names and sizes, else baked as above and written there for the next start. An empty
    // cacheDir, or one that cannot be read or written, only means a bake.
    static SpriteAtlas LoadOrBake(std::span<const PictureRecipe> pictures, const std::filesystem::path& cacheDir);
    // The file LoadOrBake keeps the atlas in.
    static std::filesystem::path CacheFile(const std::filesystem::path& cacheDir);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return regions_.empty(); }
    // RGBA8, straight (not premultiplied) alpha, row 0 at the top. Empty once released.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Frees the pixels (the renderer, once they are uploaded: the GL driver keeps a copy of
    // its own). Regions stay.
    void ReleasePixels();

    // The pictures whose draw function threw, in packing order; such an atlas is not cached.
    const std::vector<std::string>& blank() const { return blank_; }

    // The region called name, or nullptr when there is none (the caller draws a placeholder).
    const AtlasRegion* Find(std::string_view name) const;
    // Every region name, sorted.
    std::vector<std::string> Names() const;

private:
    std::vector<std::uint8_t> Serialize() const;
    bool Deserialize(std::span<const std::uint8_t> payload);

    int width_ = kWidth;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::string, AtlasRegion> regions_;
    std::vector<std::string> blank_;
};

// Bakes the atlas of content's pictures on a worker thread, so it is drawn while the window
// and the GL context open; hand the result to the renderer. The pictures are copied: content
// may go away before the bake ends. With a cacheDir, a warm start reads the atlas from there.
std::future<SpriteAtlas> BakeAtlasInBackground(const Content& content, std::filesystem::path cacheDir = {});

}  // namespace eng
