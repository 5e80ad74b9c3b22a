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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/ContentFile.h"
#include "engine/core/Log.h"
#include "engine/render/BakeCache.h"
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

// Far above any face the games use (DejaVu is under 1 MB); a pipe or a device named by
// STACKRISE_FONT or found in a font folder is passed over like a missing file.
constexpr std::size_t kMaxFontBytes = std::size_t(64) << 20;

// Read whole, at its exact size; empty when it is not a regular file of bounded size.
std::vector<unsigned char> ReadFile(const std::string& path) {
    ContentFile in(path, kMaxFontBytes);
    if (in.fault() != ContentFile::Fault::None) return {};
    std::vector<unsigned char> data(in.size());
    if (!in.Read(data.data(), data.size())) return {};
    return data;
}

bool Readable(const std::string& path) { return ContentFile(path, kMaxFontBytes).fault() == ContentFile::Fault::None; }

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
    int ascent = 0, descent = 0, lineGap = 0;  // font units
    int unitsPerEm = 1;
    std::unordered_map<char32_t, int> slotOf;  // codepoint -> baked slot
    std::vector<char32_t> codepointOf;         // slot -> codepoint
    std::vector<std::uint8_t> ownGlyph;        // slot -> 1 when the face has its own glyph
    std::vector<int> advanceOf;                // slot -> advance in font units
    std::array<std::vector<stbtt_packedchar>, kBakeSizes.size()> baked;
    // Every pair of slots the face kerns, (first << 16 | second) -> font units, sorted: all
    // that layout needs of the face's tables, so the file itself is not kept.
    std::vector<std::pair<std::uint32_t, int>> kerning;
    int fallback = 0;

    // As stb_truetype scales: the em in pixels over the em in font units.
    float Scale(float pixelSize) const { return pixelSize / unitsPerEm; }
    float Kern(int a, int b) const {
        const std::uint32_t key = std::uint32_t(a) << 16 | std::uint32_t(b);
        auto it = std::lower_bound(kerning.begin(), kerning.end(), key,
                                   [](const std::pair<std::uint32_t, int>& e, std::uint32_t k) { return e.first < k; });
        return it != kerning.end() && it->first == key ? float(it->second) : 0.0f;
    }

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

    void IndexSlots() {
        slotOf.clear();
        for (std::size_t i = 0; i < codepointOf.size(); ++i) slotOf[codepointOf[i]] = int(i);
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

namespace {

std::filesystem::path& FaceCacheDir() {
    static std::filesystem::path dir;
    return dir;
}

// Whatever decides the page and the tables: this build, the file as it is now (its size and
// time), the bake sizes and the letters asked for.
std::uint64_t FaceKey(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return 0;
    const auto time = fs::last_write_time(path, ec);
    if (ec) return 0;
    bake::KeyHasher key;
    key.Add("glyph page 1").Add(bake::BuildId()).Add(path);
    key.Add(std::int64_t(size)).Add(std::int64_t(time.time_since_epoch().count())).Add(kAtlasWidth);
    for (float s : kBakeSizes) key.Add(std::int64_t(s * 64));
    for (int cp : WantedCodepoints()) key.Add(cp);
    return key.value();
}

std::filesystem::path FaceCacheFile(const std::filesystem::path& dir, const std::string& path) {
    char name[40];
    std::snprintf(name, sizeof name, "glyphs-%016llx.bin",
                  static_cast<unsigned long long>(bake::KeyHasher().Add(path).value()));
    return dir / name;
}

}  // namespace

std::vector<std::uint8_t> Font::Serialize() const {
    const Impl& f = *impl_;
    bake::Writer out;
    out.I32(width_);
    out.I32(height_);
    for (int v : {f.ascent, f.descent, f.lineGap, f.unitsPerEm, f.fallback}) out.I32(v);
    out.U32(std::uint32_t(f.codepointOf.size()));
    for (std::size_t i = 0; i < f.codepointOf.size(); ++i) {
        out.U32(f.codepointOf[i]);
        out.U32(f.ownGlyph[i]);
        out.I32(f.advanceOf[i]);
    }
    for (const auto& bake : f.baked) {
        for (const stbtt_packedchar& pc : bake) {
            for (unsigned short v : {pc.x0, pc.y0, pc.x1, pc.y1}) out.U32(v);
            for (float v : {pc.xoff, pc.yoff, pc.xadvance, pc.xoff2, pc.yoff2}) out.F32(v);
        }
    }
    out.U32(std::uint32_t(f.kerning.size()));
    for (const auto& [key, units] : f.kerning) {
        out.U32(key);
        out.I32(units);
    }
    out.Bytes(pixels_);
    return std::move(out.bytes());
}

bool Font::Deserialize(std::span<const std::uint8_t> payload) {
    Impl& f = *impl_;
    bake::Reader in(payload);
    width_ = in.I32();
    height_ = in.I32();
    f.ascent = in.I32();
    f.descent = in.I32();
    f.lineGap = in.I32();
    f.unitsPerEm = in.I32();
    f.fallback = in.I32();
    const std::uint32_t n = in.U32();
    if (width_ != kAtlasWidth || height_ <= 0 || height_ > 8192 || f.unitsPerEm <= 0 || n == 0 || n > 0xFFFF ||
        f.fallback < 0 || std::uint32_t(f.fallback) >= n)
        return false;
    f.codepointOf.resize(n);
    f.ownGlyph.resize(n);
    f.advanceOf.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        f.codepointOf[i] = in.U32();
        f.ownGlyph[i] = std::uint8_t(in.U32() != 0);
        f.advanceOf[i] = in.I32();
    }
    for (auto& bake : f.baked) {
        bake.assign(n, stbtt_packedchar{});
        for (stbtt_packedchar& pc : bake) {
            for (unsigned short* v : {&pc.x0, &pc.y0, &pc.x1, &pc.y1}) *v = static_cast<unsigned short>(in.U32());
            for (float* v : {&pc.xoff, &pc.yoff, &pc.xadvance, &pc.xoff2, &pc.yoff2}) *v = in.F32();
        }
    }
    const std::uint32_t pairs = in.U32();
    if (pairs > n * n) return false;
    f.kerning.resize(pairs);
    for (auto& [key, units] : f.kerning) {
        key = in.U32();
        units = in.I32();
    }
    const auto pixels = in.Bytes(std::size_t(width_) * height_);
    if (in.failed() || !in.atEnd() || !std::is_sorted(f.kerning.begin(), f.kerning.end())) return false;
    pixels_.assign(pixels.begin(), pixels.end());
    f.IndexSlots();
    return true;
}

void Font::SetCacheDir(const std::filesystem::path& dir) { FaceCacheDir() = dir; }

Font::Font(const std::string& path) : Font(path, std::filesystem::path()) {}

Font::Font(const std::string& path, const std::filesystem::path& cacheDir)
    : impl_(std::make_unique<Impl>()), path_(path) {
    const std::uint64_t key = cacheDir.empty() ? 0 : FaceKey(path);
    const std::filesystem::path file = key ? FaceCacheFile(cacheDir, path) : std::filesystem::path();
    if (key) {
        if (auto payload = bake::Read(file, key)) {
            if (Deserialize(*payload)) return;
            Log::Info("bake cache: " + file.string() + " does not hold glyphs; baking again");
            impl_ = std::make_unique<Impl>();
        }
    }
    Bake();
    if (key) bake::Write(file, key, Serialize());
}

void Font::Bake() {
    Impl& f = *impl_;
    const std::string& path = path_;
    // The file is read whole for the bake and let go after it.
    const std::vector<unsigned char> data = ReadFile(path);
    if (data.size() < 12) throw std::runtime_error("cannot read font file " + path);
    stbtt_fontinfo info{};
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset))
        throw std::runtime_error("not a TrueType font: " + path);
    stbtt_GetFontVMetrics(&info, &f.ascent, &f.descent, &f.lineGap);
    f.unitsPerEm = std::max(1, int(std::lround(1.0f / stbtt_ScaleForMappingEmToPixels(&info, 1.0f))));

    std::vector<int> cps, glyphs;
    for (int cp : WantedCodepoints()) {
        int g = stbtt_FindGlyphIndex(&info, cp);
        if (g == 0 && cp != ' ') continue;
        f.codepointOf.push_back(char32_t(cp));
        f.ownGlyph.push_back(g != 0);
        glyphs.push_back(g);
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, g, &adv, &lsb);
        f.advanceOf.push_back(adv);
        cps.push_back(cp);
    }
    f.IndexSlots();
    if (f.slotOf.count(kReplacement)) f.fallback = f.slotOf[kReplacement];
    else if (f.slotOf.count('?')) f.fallback = f.slotOf['?'];
    else throw std::runtime_error("font has no usable glyphs: " + path);
    for (std::size_t a = 0; a < glyphs.size(); ++a)
        for (std::size_t b = 0; b < glyphs.size(); ++b)
            if (const int units = stbtt_GetGlyphKernAdvance(&info, glyphs[a], glyphs[b]))
                f.kerning.emplace_back(std::uint32_t(a) << 16 | std::uint32_t(b), units);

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
        const int n = stbtt_PackFontRangesGatherRects(&ctx, &info, ranges.data(), rangeCount, rects.data());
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
    const bool drawn = stbtt_PackFontRangesRenderIntoRects(&ctx, &info, ranges.data(), rangeCount, rects.data()) != 0;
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
    static Font font(FindFile(false), FaceCacheDir());
    return font;
}

Font& Font::Bold() {
    static Font font(FindFile(true), FaceCacheDir());
    return font;
}

bool Font::HasGlyph(char32_t codepoint) const {
    auto it = impl_->slotOf.find(codepoint);
    return it != impl_->slotOf.end() && impl_->ownGlyph[it->second] != 0;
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
