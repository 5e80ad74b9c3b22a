#include "engine/render/gl/Pictures.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteAtlas.h"

namespace eng::gl {

Picture PictureSet::Sprite(std::string_view name) {
    if (name.empty()) return Picture{};
    if (!atlas_) {
        atlas_ = &SpriteAtlas::Get();
        device_.UploadPage(Page::Atlas, atlas_->width(), atlas_->height(), atlas_->pixels().data(), false);
    }
    if (const AtlasRegion* r = atlas_->Find(name))
        return Picture{Page::Atlas, r->u0, r->v0, r->u1, r->v1, true};
    if (missing_.emplace(name).second) Log::Error("missing sprite \"" + std::string(name) + "\", drawn magenta");
    Picture p;
    p.found = false;
    return p;
}

const Font* PictureSet::FontFor(bool bold, Page& page) {
    FontSlot& slot = fonts_[bold ? 1 : 0];
    page = bold ? Page::FontBold : Page::Font;
    if (!slot.tried) {
        slot.tried = true;
        try {
            const Font& f = bold ? Font::Bold() : Font::Default();
            device_.UploadPage(page, f.width(), f.height(), f.pixels().data(), true);
            slot.font = &f;
        } catch (const std::exception& e) {
            Log::Error(std::string("texts cannot be drawn: ") + e.what());
        }
    }
    return slot.font;
}

}  // namespace eng::gl
