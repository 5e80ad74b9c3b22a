// The one picture atlas every sprite, UI image and particle draws from. All pictures are
// drawn in code on first use (no image files), white or grey where the game tints them,
// coloured where they are fixed. The renderer uploads pixels() once and looks regions up by name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // The shared atlas, built on first call.
    static const SpriteAtlas& Get();

    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA8, straight (not premultiplied) alpha, row 0 at the top. Empty once released.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Frees the shared atlas's pixels: the game's one renderer calls it once they are
    // uploaded, as the GL driver keeps a copy of its own. Regions stay.
    static void ReleaseSharedPixels();

    // The region called name, or nullptr when there is none (the caller draws a placeholder).
    const AtlasRegion* Find(std::string_view name) const;
    // Every region name, sorted.
    std::vector<std::string> Names() const;

    // Builds a fresh atlas; Get() keeps one. Public so tools and tests can build their own.
    SpriteAtlas();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::string, AtlasRegion> regions_;
};

}  // namespace eng
