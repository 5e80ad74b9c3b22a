// Text for the UI: a TrueType face baked once into an 8-bit coverage atlas (or read back from
// the bake cache), with UTF-8 decoding, kerning, line breaks, word wrapping and per-line
// alignment. The renderer uploads pixels() and draws the quads Layout() returns; the UI system
// uses Measure() for sizing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Widgets.h"

namespace eng {

// One glyph to draw: a rectangle in pixels relative to the text box's top-left (y grows
// downward) and its UVs in the font atlas (v from the top row).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class Font {
public:
    // DejaVu Sans (regular / bold) from the system fonts; STACKRISE_FONT (regular) or
    // STACKRISE_FONT_BOLD overrides the path. Loaded on first call; throws std::runtime_error
    // naming every path tried when no font file can be read.
    static Font& Default();
    static Font& Bold();
    // The file Default() (or Bold()) would load now; throws as they do when there is none.
    static std::string FindFile(bool bold);

    // Where Default() and Bold() keep their baked pages between starts; the host sets it once,
    // before either is first used. Empty (the default): they bake every time.
    static void SetCacheDir(const std::filesystem::path& dir);

    // Loads a TrueType file and bakes its glyphs; throws std::runtime_error naming the file
    // when it cannot be read or is not a font. Only the glyph boxes, advances and kerning
    // pairs are kept, not the file.
    explicit Font(const std::string& path);
    // The same, read from cacheDir when a bake of this file as it is now is kept there, else
    // baked and written there.
    Font(const std::string& path, const std::filesystem::path& cacheDir);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The coverage atlas: 8 bits per pixel, row 0 at the top.
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Frees the coverage pixels once the one renderer has uploaded them; layout goes on.
    void ReleasePixels() { std::vector<std::uint8_t>().swap(pixels_); }

    // Quads for utf8 at pixelSize (the line's em height in pixels). With boxWidth > 0, lines
    // wrap between words that would overflow it and align within it; with boxWidth <= 0,
    // lines align within the widest line.
    std::vector<GlyphQuad> Layout(std::string_view utf8, float pixelSize, TextAlign align,
                                  float boxWidth) const;
    // Layout into quads (cleared first, its capacity kept), returning the size Measure()
    // gives: one pass, and no allocation once the buffers have grown. Layout and measure
    // reuse working space of the face, so they are for one thread, the drawing one.
    Vec2 LayoutInto(std::string_view utf8, float pixelSize, TextAlign align, float boxWidth,
                    std::vector<GlyphQuad>& quads) const;
    // Width of the widest line and height of all lines; wrapped as Layout() would when
    // boxWidth > 0.
    Vec2 Measure(std::string_view utf8, float pixelSize, float boxWidth = 0) const;
    // Distance from one baseline to the next at pixelSize.
    float LineHeight(float pixelSize) const;

    // True when the face has its own glyph for codepoint (not the fallback).
    bool HasGlyph(char32_t codepoint) const;
    // Path of the file the face was loaded from.
    const std::string& path() const { return path_; }

private:
    struct Impl;
    void Bake();
    std::vector<std::uint8_t> Serialize() const;
    bool Deserialize(std::span<const std::uint8_t> payload);

    std::unique_ptr<Impl> impl_;
    std::string path_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace eng
