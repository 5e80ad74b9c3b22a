// Draws the UI of a scene on top of the world: every canvas in the UI system's order, each
// control's picture (with its fill), slider, button tint and text, faded by the panels above
// it. All of it goes into one batch, drawn in screen pixels with no depth test.
#pragma once
#include <optional>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/Pictures.h"
#include "engine/ui/RectTransform.h"

namespace eng {
class Scene;
class Image;
class Text;
}

namespace eng::gl {

class UiDrawer {
public:
    UiDrawer(GlDevice& device, PictureSet& pictures) : device_(device), pictures_(pictures) {
        glyphs_.reserve(kLongText);
    }

    // What the UI leaves of the world this frame.
    struct Cover {
        bool hidesWorld = false;        // an opaque control covers the whole screen
        std::optional<Color> backdrop;  // that control is one colour: the frame clears to it
    };
    // Renderer, before the world: lays the canvases out for this frame and finds the
    // topmost control that covers the whole screen; nothing under it is drawn.
    Cover Prepare(Scene& scene);
    // Renderer, after the world: draws the canvases as Prepare laid them out.
    void Draw(Scene& scene);

private:
    // A control scaled by a negative amount shows its picture (and its fill) mirrored.
    void Picture(const Rect& r, const Image& image, Color tint, bool mirrorX = false, bool mirrorY = false);
    // The picture in nine slices, its corners border pixels deep.
    void Sliced(const Rect& r, const gl::Picture& pic, const Image& image, Color tint, float border);
    void Plain(const Rect& r, const Color& c);
    void Label(const Rect& r, const Text& text, float pixelsPerUnit, float alpha);

    GlDevice& device_;
    PictureSet& pictures_;
    std::size_t firstShown_ = 0;                  // nodes before it are covered
    const SceneObject* backdropOf_ = nullptr;     // its picture is the frame's clear colour
    // Kept from control to control: a drawn frame allocates nothing. Room for the glyphs of
    // the game's longest texts from the start.
    static constexpr std::size_t kLongText = 128;
    std::vector<Vec2> fill_;
    std::vector<GlyphQuad> glyphs_;
};

}  // namespace eng::gl
