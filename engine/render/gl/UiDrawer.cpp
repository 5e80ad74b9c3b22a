/*
 * Turns the UI nodes of a scene into batched quads and triangles on the GL device, back to front.
 * Prepare lays the nodes out and walks them from the top down for one that hides everything
 * beneath it; Draw then starts at that node. The two share firstShown_ and backdropOf_, which
 * index and point into the draw order Prepare saw, so Prepare has to run before Draw, with no
 * change to the nodes in between. Coordinates are in the input's screen size with y up, while
 * picture rows and glyph offsets run downwards.
 */
#include "engine/render/gl/UiDrawer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Font.h"
#include "engine/render/gl/FillGeometry.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace eng::gl {

namespace {

// A disabled component gives null just as an absent one does, so callers need one test.
template <class T>
const T* Enabled(const SceneObject& obj) {
    const T* c = obj.GetComponent<T>();
    return c && c->enabled ? c : nullptr;
}

Color Times(const Color& a, const Color& b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

}  // namespace

// Empty or fully transparent fills add nothing, so callers may pass a zero width, as an empty
// slider does.
void UiDrawer::Plain(const Rect& r, const Color& c) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    device_.AddQuad(MakeVertex(Vec3(r.x, r.y, 0), 0, 0, c, Page::Plain),
                    MakeVertex(Vec3(r.x + r.w, r.y, 0), 0, 0, c, Page::Plain),
                    MakeVertex(Vec3(r.x + r.w, r.y + r.h, 0), 0, 0, c, Page::Plain),
                    MakeVertex(Vec3(r.x, r.y + r.h, 0), 0, 0, c, Page::Plain));
}

void UiDrawer::Picture(const Rect& r, const Image& image, Color tint, bool mirrorX, bool mirrorY) {
    if (r.w <= 0 || r.h <= 0 || tint.a <= 0) return;
    const gl::Picture pic = pictures_.Sprite(image.sprite);
    // The placeholder keeps the tint's alpha, so a missing sprite still fades with its node.
    if (!pic.found) tint = Color(kPlaceholderColor.r, kPlaceholderColor.g, kPlaceholderColor.b, tint.a);
    FillTriangles(image.fillMethod, image.fillAmount, fill_);
    // Unit-square points map to the rectangle and, through the same fractions, to the picture.
    auto vertex = [&](Vec2 t) {
        // Mirroring moves the corner but not its texture coordinate: with mirrorX, t.x = 0 lands
        // on the right edge and still samples u0. A partial fill is therefore mirrored together
        // with its picture.
        const Vec2 at(mirrorX ? 1 - t.x : t.x, mirrorY ? 1 - t.y : t.y);
        return MakeVertex(Vec3(r.x + at.x * r.w, r.y + at.y * r.h, 0), pic.u0 + t.x * (pic.u1 - pic.u0),
                          pic.v1 + t.y * (pic.v0 - pic.v1), tint, pic.page, pic.found && pic.opaque);
    };
    for (std::size_t i = 0; i + 2 < fill_.size(); i += 3)
        device_.AddTriangle(vertex(fill_[i]), vertex(fill_[i + 1]), vertex(fill_[i + 2]));
}

// Nine quads: the corners keep the border's size on screen while the edges and the centre stretch.
void UiDrawer::Sliced(const Rect& r, const gl::Picture& pic, const Image& image, Color tint, float border) {
    if (r.w <= 0 || r.h <= 0 || tint.a <= 0) return;
    // Opposite borders may meet but not cross: a border of 16 on a rectangle 20 wide and 100 high
    // becomes 10, which leaves the middle column no width.
    const float b = std::min({border, r.w * 0.5f, r.h * 0.5f});
    const float share = std::clamp(image.sliceShare, 0.0f, 0.5f);
    // Columns and rows of the nine: on screen (x from the left, y from the bottom) and in the
    // picture (v grows downwards, so the bottom row takes v1).
    const float xs[4] = {r.x, r.x + b, r.x + r.w - b, r.x + r.w};
    const float ys[4] = {r.y, r.y + b, r.y + r.h - b, r.y + r.h};
    const float du = (pic.u1 - pic.u0) * share, dv = (pic.v1 - pic.v0) * share;
    // For u from 0.2 to 0.6 and a share of 0.25, du is 0.1 and the cuts fall at 0.2, 0.3, 0.5 and
    // 0.6.
    const float us[4] = {pic.u0, pic.u0 + du, pic.u1 - du, pic.u1};
    const float vs[4] = {pic.v1, pic.v1 - dv, pic.v0 + dv, pic.v0};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            auto at = [&](int c, int w) {
                return MakeVertex(Vec3(xs[c], ys[w], 0), us[c], vs[w], tint, pic.page, pic.opaque);
            };
            device_.AddQuad(at(col, row), at(col + 1, row), at(col + 1, row + 1), at(col, row + 1));
        }
}

void UiDrawer::Label(const Rect& r, const Text& text, float pixelsPerUnit, float alpha) {
    if (text.text.empty()) return;
    const Color color = Faded(text.color, alpha);
    if (color.a <= 0) return;
    const float px = text.fontSize * pixelsPerUnit;
    if (px < 1.0f) return;
    Page page = Page::Font;
    const Font* font = pictures_.FontFor(text.bold, page);
    if (!font) return;
    // A text wraps and aligns inside its rectangle and sits centred in it vertically.
    const float box = r.w >= 1.0f ? r.w : 0.0f;
    // A box of 0 stands for a rectangle under one unit wide; alignment is then done below, around
    // the rectangle. With r.x = 100, r.w = 0 and a text 40 wide, centred text starts at 80 and
    // right-aligned text at 60.
    const Vec2 size = font->LayoutInto(text.text, px, text.align, box, glyphs_);
    float left = r.x;
    if (box <= 0) {
        if (text.align == TextAlign::Center) left = r.x + r.w * 0.5f - size.x * 0.5f;
        else if (text.align == TextAlign::Right) left = r.x + r.w - size.x;
    }
    // Glyph offsets are subtracted from this edge: for r.y = 100, r.h = 50 and a text 20 high, top
    // is 135, and a glyph from 0 to 20 spans 135 down to 115.
    const float top = r.y + r.h * 0.5f + size.y * 0.5f;
    for (const GlyphQuad& q : glyphs_) {
        const float x0 = left + q.x0, x1 = left + q.x1;
        const float y0 = top - q.y0, y1 = top - q.y1;
        device_.AddQuad(MakeVertex(Vec3(x0, y1, 0), q.u0, q.v1, color, page),
                        MakeVertex(Vec3(x1, y1, 0), q.u1, q.v1, color, page),
                        MakeVertex(Vec3(x1, y0, 0), q.u1, q.v0, color, page),
                        MakeVertex(Vec3(x0, y0, 0), q.u0, q.v0, color, page));
    }
}

namespace {

// The tint a control's picture is drawn with.
Color TintOf(const SceneObject& obj, const Image& image) {
    const Button* b = Enabled<Button>(obj);
    if (!b) return image.color;
    // Being non-interactable wins over being pressed; a disabled Button component leaves the
    // image's own colour.
    if (!b->interactable) return Times(image.color, b->disabledColor);
    return Times(image.color, b->pressed ? b->pressedColor : b->normalColor);
}

}  // namespace

UiDrawer::Cover UiDrawer::Prepare(Scene& scene) {
    UiSystem& ui = scene.System<UiSystem>();
    // Tweens and animations have moved things since the touches were routed.
    ui.Layout(scene);
    const Input& input = scene.engine().input();
    const float sw = static_cast<float>(input.screenWidth), sh = static_cast<float>(input.screenHeight);
    const std::vector<UiNode>& nodes = ui.DrawOrder();
    // Both are reset on each call, or a cover found earlier would go on hiding nodes after it has
    // gone.
    firstShown_ = 0;
    backdropOf_ = nullptr;
    Cover cover;
    // The test comes before the decrement, so the unsigned index stops after node 0 and an empty
    // list is skipped.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const UiNode& node = nodes[i];
        if (node.alpha < 1) continue;
        const Rect& r = node.rect;
        if (r.x > 0 || r.y > 0 || r.x + r.w < sw || r.y + r.h < sh) continue;
        const Image* image = Enabled<Image>(*node.object);
        // A partly filled image leaves gaps, so it can't count as a cover.
        if (!image || image->fillMethod != FillMethod::None) continue;
        const Color tint = TintOf(*node.object, *image);
        if (tint.a < 1) continue;
        const gl::Picture pic = image->sprite.empty() ? gl::Picture{} : pictures_.Sprite(image->sprite);
        const bool solid = image->sprite.empty() || pic.white;
        if (!solid && !pic.opaque) continue;
        cover.hidesWorld = true;
        firstShown_ = i;
        if (solid) {
            // Draw leaves this node's image out, so the caller has to paint the backdrop colour
            // itself. An opaque but patterned picture sets only hidesWorld and is still drawn.
            cover.backdrop = tint;
            backdropOf_ = node.object;
        }
        break;
    }
    return cover;
}

void UiDrawer::Draw(Scene& scene) {
    const std::vector<UiNode>& nodes = scene.System<UiSystem>().DrawOrder();
    if (nodes.empty()) return;
    // The layout works in the input's screen size; map it onto whatever the drawable is.
    const Input& input = scene.engine().input();
    // At least 1, since glm::ortho divides by the width and the height.
    const float sw = static_cast<float>(std::max(1, input.screenWidth));
    const float sh = static_cast<float>(std::max(1, input.screenHeight));
    const Mat4 screen = glm::ortho(0.0f, sw, 0.0f, sh, -1.0f, 1.0f);
    // Has to precede the triangles, as the device judges whether a picture lands on whole pixels
    // by this matrix.
    device_.SetPixelSpace(screen);

    for (std::size_t i = firstShown_; i < nodes.size(); ++i) {
        const UiNode& node = nodes[i];
        if (node.alpha <= 0) continue;
        const SceneObject& obj = *node.object;
        const Rect& r = node.rect;
        const Image* image = Enabled<Image>(obj);
        // Only the image is skipped for the backdrop node; its slider and text are still drawn.
        if (image && &obj != backdropOf_) {
            const Color tint = Faded(TintOf(obj, *image), node.alpha);
            const bool sliced = image->sliceBorder > 0 && image->fillMethod == FillMethod::None;
            const gl::Picture pic = sliced ? pictures_.Sprite(image->sprite) : gl::Picture{};
            // A sliced sprite that isn't found goes to Picture, which draws the placeholder. The
            // scale's sign serves only to mirror there, so the border takes its absolute value.
            if (sliced && pic.found) Sliced(r, pic, *image, tint, image->sliceBorder * std::abs(node.pixelsPerUnit.y));
            else Picture(r, *image, tint, node.pixelsPerUnit.x < 0, node.pixelsPerUnit.y < 0);
        }
        if (const Slider* s = Enabled<Slider>(obj)) {
            Plain(r, Faded(s->backgroundColor, node.alpha));
            Plain(Rect{r.x, r.y, r.w * s->normalized(), r.h}, Faded(s->fillColor, node.alpha));
        }
        if (const Text* t = Enabled<Text>(obj)) Label(r, *t, node.pixelsPerUnit.y, node.alpha);
    }

    // No depth test: overlapping nodes are settled by draw order alone.
    device_.FlushBatch(screen, false);
}

}  // namespace eng::gl
