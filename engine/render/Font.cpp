// Glyphs are baked at a few reference sizes into one coverage atlas, and each layout picks the
// bake nearest above the size asked for, so small captions and big headlines both stay crisp
// without a bake per size. Advances and kerning come from the font's own units at the exact
// size, so measurement does not depend on which bake draws the text.
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/render/Font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"

namespace eng {
namespace {

constexpr std::array<float, 3> kBakeSizes{28, 48, 80};
constexpr int kAtlasWidth = 1024;
constexpr char32_t kReplacement = 0xFFFD;

// Everything a UI text of ours may hold: ASCII, Latin-1, Latin Extended-A (Turkish and most
// European letters) and the usual typographic marks.
std::vector<int> WantedCodepoints() {
    std::vector<int> cps;
    for (int c = 0x20; c <= 0x7E; ++c) cps.push_back(c);
    for (int c = 0xA0; c <= 0x17F; ++c) cps.push_back(c);
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0xFFFD})
        cps.push_back(c);
    return cps;
}

// Read whole, at its exact size: the face keeps it for metrics and kerning all run long.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return {};
    return data;
}

bool Readable(const std::string& path) { return static_cast<bool>(std::ifstream(path)); }

std::vector<std::string> FontDirs() {
    std::vector<std::string> dirs{"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                                  "/usr/share/fonts/TTF/", "/usr/share/fonts/truetype/ttf-dejavu/",
                                  "/usr/local/share/fonts/"};
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        dirs.push_back(std::string(xdg) + "/fonts/");
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(std::string(home) + "/.local/share/fonts/");
        dirs.push_back(std::string(home) + "/.fonts/");
        dirs.push_back(std::string(home) + "/Library/Fonts/");
    }
    dirs.push_back("/Library/Fonts/");
    dirs.push_back("C:/Windows/Fonts/");
    return dirs;
}

// The first readable file among the override and the usual places; throws naming them all.
std::string LocateFont(const std::vector<const char*>& envVars,
                       const std::vector<std::string>& fileNames) {
    std::vector<std::string> tried;
    for (const char* var : envVars) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        if (Readable(value)) return value;
        Log::Warning(std::string(var) + " names an unreadable font file: " + value);
        tried.push_back(value);
    }
    for (const std::string& name : fileNames) {
        for (const std::string& dir : FontDirs()) {
            std::string path = dir + name;
            if (Readable(path)) return path;
            tried.push_back(path);
        }
    }
    std::string msg = "no font file found; tried";
    for (size_t i = 0; i < tried.size(); ++i) msg += (i ? ", " : " ") + tried[i];
    msg += " (set STACKRISE_FONT to a TrueType file)";
    throw std::runtime_error(msg);
}

}  // namespace

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;  // font units
    std::unordered_map<char32_t, int> slotOf;  // codepoint -> baked slot
    std::vector<int> glyphOf;                  // slot -> glyph index in the font
    std::vector<int> advanceOf;                // slot -> advance in font units
    std::array<std::vector<stbtt_packedchar>, kBakeSizes.size()> baked;
    int fallback = 0;

    float Scale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, pixelSize); }
    float Kern(int a, int b) const { return float(stbtt_GetGlyphKernAdvance(&info, glyphOf[a], glyphOf[b])); }

    // Layout's working space, kept from text to text so that a drawn frame allocates
    // nothing, and from the start as long as a text of the game gets, so that the first
    // long text of a screen does not allocate either. Layout runs on the drawing thread only.
    static constexpr std::size_t kLongText = 128, kManyLines = 8;
    std::u32string codepoints;
    std::vector<int> slots;
    std::vector<TextLine> lines;

    Impl() {
        codepoints.reserve(kLongText);
        slots.reserve(kLongText);
        lines.reserve(kManyLines);
    }

    // Decodes utf8 into baked slots: kBreak marks a line break, invalid bytes and characters
    // the font lacks become the fallback glyph, other control characters are dropped.
    void Slots(std::string_view utf8) {
        DecodeUtf8(utf8, codepoints);
        slots.clear();
        for (char32_t cp : codepoints) {
            if (cp == '\n') {
                slots.push_back(TextLine::kBreak);
                continue;
            }
            if (cp == '\t') cp = ' ';
            if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;
            auto it = slotOf.find(cp);
            slots.push_back(it != slotOf.end() ? it->second : fallback);
        }
    }

    // Breaks slots into lines.
    void Lines(float pixelSize, float boxWidth) {
        const float scale = Scale(pixelSize);
        auto space = slotOf.find(' ');
        BreakLines(
            slots, space == slotOf.end() ? -2 : space->second, boxWidth,
            [&](int slot) { return advanceOf[slot] * scale; },
            [&](int a, int b) { return Kern(a, b) * scale; }, lines);
    }

    // Decodes and breaks utf8 into slots and lines, as layout and measure both start;
    // returns the widest line's width.
    float Break(std::string_view utf8, float pixelSize, float boxWidth) {
        Slots(utf8);
        Lines(pixelSize, boxWidth);
        float widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, line.width);
        return widest;
    }
};

Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    Impl& f = *impl_;
    f.data = ReadFile(path);
    if (f.data.size() < 12) throw std::runtime_error("cannot read font file " + path);
    int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset))
        throw std::runtime_error("not a TrueType font: " + path);
    stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);

    std::vector<int> cps;
    for (int cp : WantedCodepoints()) {
        int g = stbtt_FindGlyphIndex(&f.info, cp);
        if (g == 0 && cp != ' ') continue;
        f.slotOf[char32_t(cp)] = int(cps.size());
        f.glyphOf.push_back(g);
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&f.info, g, &adv, &lsb);
        f.advanceOf.push_back(adv);
        cps.push_back(cp);
    }
    if (f.slotOf.count(kReplacement)) f.fallback = f.slotOf[kReplacement];
    else if (f.slotOf.count('?')) f.fallback = f.slotOf['?'];
    else throw std::runtime_error("font has no usable glyphs: " + path);

    // Every bake in one page: glyph boxes are packed first, which is cheap, and the page is
    // made just tall enough for them before any glyph is drawn into it.
    std::array<stbtt_pack_range, kBakeSizes.size()> ranges{};
    for (size_t b = 0; b < kBakeSizes.size(); ++b) {
        f.baked[b].assign(cps.size(), stbtt_packedchar{});
        ranges[b].font_size = STBTT_POINT_SIZE(kBakeSizes[b]);
        ranges[b].array_of_unicode_codepoints = cps.data();
        ranges[b].num_chars = int(cps.size());
        ranges[b].chardata_for_range = f.baked[b].data();
    }
    std::vector<stbrp_rect> rects(cps.size() * kBakeSizes.size());
    const int rangeCount = int(ranges.size());
    auto pack = [&](stbtt_pack_context& ctx, unsigned char* into, int height) {
        if (!stbtt_PackBegin(&ctx, into, kAtlasWidth, height, 0, 2, nullptr))
            throw std::runtime_error("out of memory baking font " + path);
        const int n = stbtt_PackFontRangesGatherRects(&ctx, &f.info, ranges.data(), rangeCount, rects.data());
        stbtt_PackFontRangesPackRects(&ctx, rects.data(), n);
        bool all = true;
        for (int i = 0; i < n; ++i) all = all && rects[size_t(i)].was_packed;
        return all;
    };
    constexpr int kStep = 64;
    int height = kStep;
    {
        stbtt_pack_context probe;
        pack(probe, nullptr, kStep);  // fills in the glyph boxes
        stbtt_PackEnd(&probe);
        long area = 0;
        for (const stbrp_rect& r : rects) area += long(r.w) * r.h;
        height = std::max(kStep, int(area / kAtlasWidth) / kStep * kStep);
    }
    for (;; height += kStep) {
        if (height > 8192) throw std::runtime_error("font glyphs do not fit an atlas: " + path);
        stbtt_pack_context probe;
        const bool fits = pack(probe, nullptr, height);
        stbtt_PackEnd(&probe);
        if (fits) break;
    }
    pixels_.assign(size_t(kAtlasWidth) * height, 0);
    stbtt_pack_context ctx;
    pack(ctx, pixels_.data(), height);
    const bool drawn = stbtt_PackFontRangesRenderIntoRects(&ctx, &f.info, ranges.data(), rangeCount, rects.data()) != 0;
    stbtt_PackEnd(&ctx);
    if (!drawn) throw std::runtime_error("font glyphs do not fit an atlas: " + path);
    width_ = kAtlasWidth;
    height_ = height;
}

Font::~Font() = default;

std::string Font::FindFile(bool bold) {
    // A machine with only the regular face still shows bold captions, just not bold.
    if (bold) return LocateFont({"STACKRISE_FONT_BOLD"}, {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"});
    return LocateFont({"STACKRISE_FONT"}, {"DejaVuSans.ttf"});
}

Font& Font::Default() {
    static Font font(FindFile(false));
    return font;
}

Font& Font::Bold() {
    static Font font(FindFile(true));
    return font;
}

bool Font::HasGlyph(char32_t codepoint) const {
    auto it = impl_->slotOf.find(codepoint);
    return it != impl_->slotOf.end() && impl_->glyphOf[it->second] != 0;
}

float Font::LineHeight(float pixelSize) const {
    const Impl& f = *impl_;
    return (f.ascent - f.descent + f.lineGap) * f.Scale(pixelSize);
}

namespace {

bool Usable(float pixelSize) { return std::isfinite(pixelSize) && pixelSize > 0; }

}  // namespace

std::vector<GlyphQuad> Font::Layout(std::string_view utf8, float pixelSize, TextAlign align,
                                    float boxWidth) const {
    std::vector<GlyphQuad> quads;
    LayoutInto(utf8, pixelSize, align, boxWidth, quads);
    return quads;
}

Vec2 Font::LayoutInto(std::string_view utf8, float pixelSize, TextAlign align, float boxWidth,
                      std::vector<GlyphQuad>& quads) const {
    quads.clear();
    if (!Usable(pixelSize)) return Vec2(0);
    if (!std::isfinite(boxWidth)) boxWidth = 0;
    Impl& f = *impl_;
    const float widest = f.Break(utf8, pixelSize, boxWidth);

    size_t bake = kBakeSizes.size() - 1;
    for (size_t b = 0; b < kBakeSizes.size(); ++b) {
        if (kBakeSizes[b] >= pixelSize * 0.95f) {
            bake = b;
            break;
        }
    }
    const float k = pixelSize / kBakeSizes[bake];
    const float scale = f.Scale(pixelSize);
    const float lineHeight = LineHeight(pixelSize);
    const float box = boxWidth > 0 ? boxWidth : widest;

    for (size_t li = 0; li < f.lines.size(); ++li) {
        const TextLine& line = f.lines[li];
        float x = align == TextAlign::Left     ? 0
                  : align == TextAlign::Center ? (box - line.width) * 0.5f
                                               : box - line.width;
        const float baseline = li * lineHeight + f.ascent * scale;
        int prev = -1;
        for (int i = line.begin; i < line.end; ++i) {
            int slot = f.slots[i];
            if (prev >= 0) x += f.Kern(prev, slot) * scale;
            const stbtt_packedchar& pc = f.baked[bake][slot];
            if (pc.x1 > pc.x0 && pc.y1 > pc.y0) {
                quads.push_back(GlyphQuad{x + pc.xoff * k, baseline + pc.yoff * k,
                                          x + pc.xoff2 * k, baseline + pc.yoff2 * k,
                                          float(pc.x0) / width_, float(pc.y0) / height_,
                                          float(pc.x1) / width_, float(pc.y1) / height_});
            }
            x += f.advanceOf[slot] * scale;
            prev = slot;
        }
    }
    return Vec2(widest, f.lines.size() * lineHeight);
}

Vec2 Font::Measure(std::string_view utf8, float pixelSize, float boxWidth) const {
    if (!Usable(pixelSize)) return Vec2(0);
    if (!std::isfinite(boxWidth)) boxWidth = 0;
    const float width = impl_->Break(utf8, pixelSize, boxWidth);
    return Vec2(width, impl_->lines.size() * LineHeight(pixelSize));
}

}  // namespace eng
