/*
 * Resolves sprite names and text styles to regions on GL pages, uploading pixels lazily. A sprite
 * lookup goes through Atlas(), which on its first call waits for the bake, uploads it and picks
 * the white texel; later calls return the kept regions. The fonts follow the same try-once scheme,
 * one slot per face, so a failure is not repeated each frame.
 */
#include "engine/render/gl/Pictures.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/render/Font.h"

namespace eng::gl {

const SpriteAtlas& PictureSet::Atlas() {
    if (!atlasReady_) {
        atlasReady_ = true;  // a bake that failed throws once; the set then has no pictures
        if (pending_.valid()) atlas_ = pending_.get();
        if (!atlas_.pixels().empty()) {
            device_.UploadPage(Page::Atlas, atlas_.width(), atlas_.height(), atlas_.pixels().data(), false);
            FindWhiteTexel();
        }
        else if (!atlas_.empty())
            Log::Error("the sprite atlas came without its pixels (released before); pictures are drawn blank");
        // Sprite lookups keep using the regions after this; just the pixel copy goes.
        atlas_.ReleasePixels();
    }
    return atlas_;
}

void PictureSet::FindWhiteTexel() {
    // The middle texel of the largest white picture: its neighbours are white as well, so
    // filtering around it gives white exactly.
    const AtlasRegion* best = nullptr;
    for (const std::string& name : atlas_.Names()) {
        const AtlasRegion* r = atlas_.Find(name);
        if (r && r->white && r->w >= 3 && r->h >= 3 && (!best || r->w * r->h > best->w * best->h)) best = r;
    }
    if (!best || atlas_.width() <= 0 || atlas_.height() <= 0) return;
    const float w = static_cast<float>(atlas_.width()), h = static_cast<float>(atlas_.height());
    // Rounds down to a whole texel, then aims at its centre: a region over texels 10 to 13 has its
    // midpoint at 11.5, giving texel 11 and the coordinate 11.5 / w.
    const float x = std::floor((best->u0 + best->u1) * 0.5f * w), y = std::floor((best->v0 + best->v1) * 0.5f * h);
    device_.SetWhiteTexel((x + 0.5f) / w, (y + 0.5f) / h);
}

Picture PictureSet::Sprite(std::string_view name) {
    if (name.empty()) return Picture{};
    if (const AtlasRegion* r = Atlas().Find(name))
        return Picture{Page::Atlas, r->u0, r->v0, r->u1, r->v1, true, r->opaque, r->white};
    // The set's insert succeeds once per name, which keeps a missing sprite from logging every
    // frame.
    if (missing_.emplace(name).second) Log::Error("missing sprite \"" + std::string(name) + "\", drawn magenta");
    Picture p;
    p.found = false;
    return p;
}

const Font* PictureSet::FontFor(bool bold, Page& page) {
    FontSlot& slot = fonts_[bold ? 1 : 0];
    page = bold ? Page::FontBold : Page::Font;
    if (!slot.tried) {
        // Set before loading, so a face that throws leaves a null font and is not tried again.
        slot.tried = true;
        try {
            Font& f = bold ? Font::Bold() : Font::Default();
            if (f.pixels().empty())
                Log::Error("the letters were released by an earlier renderer; texts are drawn blank");
            else
                device_.UploadPage(page, f.width(), f.height(), f.pixels().data(), true);
            if (releaseLettersAfterUpload) f.ReleasePixels();
            slot.font = &f;
        } catch (const std::exception& e) {
            Log::Error(std::string("texts cannot be drawn: ") + e.what());
        }
    }
    return slot.font;
}

}  // namespace eng::gl
