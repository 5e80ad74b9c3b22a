// Where the renderer's pictures come from: regions of its own sprite atlas and the two font
// faces, each uploaded to its GL page on first use. A missing sprite is logged once by name
// and drawn as a magenta placeholder; a missing font is logged once and its texts skipped.
#pragma once
#include <future>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/render/SpriteAtlas.h"
#include "engine/render/gl/GlDevice.h"

namespace eng {
class Font;
}

namespace eng::gl {

struct Picture {
    Page page = Page::Plain;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // v from the top row
    bool found = true;                       // false: draw the placeholder colour
    bool opaque = false;                     // no pixel of it lets what is behind show
    bool white = false;                      // opaque white all over: it draws as its tint
};

inline const Color kPlaceholderColor(1.0f, 0.0f, 1.0f, 1.0f);

class PictureSet {
public:
    // atlas may still be baking: the first sprite waits for it (and passes on its failure).
    PictureSet(GlDevice& device, std::future<SpriteAtlas> atlas) : device_(device), pending_(std::move(atlas)) {}

    // Frees the letters' pixels once uploaded; only for the process's one renderer, as no
    // later renderer could upload them again. The atlas is this set's own: its pixels are
    // always freed once uploaded.
    bool releaseLettersAfterUpload = false;

    // The atlas picture called name; empty names a plain quad.
    Picture Sprite(std::string_view name);
    // The face for a text and its page; null when no font file could be loaded.
    const Font* FontFor(bool bold, Page& page);
    // Uploads the atlas now (waiting for its bake): plain fills added before it would not
    // know its white texel.
    void Upload() { Atlas(); }

private:
    void FindWhiteTexel();
    struct FontSlot {
        const Font* font = nullptr;
        bool tried = false;
    };

    const SpriteAtlas& Atlas();

    GlDevice& device_;
    std::future<SpriteAtlas> pending_;
    SpriteAtlas atlas_;
    bool atlasReady_ = false;
    std::unordered_set<std::string> missing_;
    FontSlot fonts_[2];
};

}  // namespace eng::gl
