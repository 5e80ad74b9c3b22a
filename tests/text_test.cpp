/*
 * Checks text handling from raw bytes to placed quads: decoding, line breaking, then measuring,
 * layout, kerning and the lookup of font files. Decoding and line breaking run on tables of inputs
 * without any font, so a failure there lies in the algorithm itself. The tests on the default font
 * mostly compare layouts with one another or with Measure instead of fixed pixel positions, which
 * would tie them to one face's metrics. Small helpers sort a flat list of quads into lines and
 * find their left and right edges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"

namespace {

using eng::Font;
using eng::GlyphQuad;
using eng::TextAlign;

// Lines of a layout, told apart by the quads' vertical position.
std::vector<std::vector<GlyphQuad>> ByLine(const std::vector<GlyphQuad>& quads, float lineHeight) {
    std::vector<std::vector<GlyphQuad>> lines;
    for (const GlyphQuad& q : quads) {
        size_t line = size_t(std::max(0.0f, (q.y0 + q.y1) * 0.5f) / lineHeight);
        // A line without quads stays as an empty entry if a later one has some; empty lines at the
        // end are not seen at all.
        if (lines.size() <= line) lines.resize(line + 1);
        lines[line].push_back(q);
    }
    return lines;
}

float Left(const std::vector<GlyphQuad>& qs) {
    // An empty list gives 1e9, far outside any box.
    float x = 1e9f;
    for (auto& q : qs) x = std::min(x, q.x0);
    return x;
}
float Right(const std::vector<GlyphQuad>& qs) {
    // An empty list gives -1e9, which would pass a check against an upper limit, so callers check
    // the number of quads or lines first.
    float x = -1e9f;
    for (auto& q : qs) x = std::max(x, q.x1);
    return x;
}

// The number of replacement characters is part of the contract. A sequence that is valid so far
// but cut short, such as E2 82, becomes one; where the lead byte or the byte after it is already
// impossible, as in C0 AF or ED A0 80, each byte becomes one of its own.
TEST(Utf8, DecodesValidTextAndReplacesEachMalformedSequence) {
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"Ab", U"Ab"},
        {"\xC4\x9F\xC4\xB0", U"\u011F\u0130"},                 // ğ İ
        {"\xE2\x80\xA6\xC3\x97", U"\u2026\u00D7"},             // … ×
        {"\xF0\x9F\x99\x82", U"\U0001F642"},
        {"a\x80z", U"a\uFFFDz"},                               // stray continuation
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                         // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},               // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},     // beyond U+10FFFF
        {"\xE2\x82", U"\uFFFD"},                               // cut short at the end
        {"\xE2\x82z", U"\uFFFDz"},                             // cut short before a letter
        {"\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::DecodeUtf8(c.in), c.out) << c.in;
}

// Every glyph 10 px wide, no kerning; glyph 0 is the space.
std::vector<eng::TextLine> Break(const std::vector<int>& glyphs, float box) {
    // With these widths a line's expected width is ten times the glyphs it keeps.
    return eng::BreakLines(glyphs, 0, box, [](int) { return 10.0f; }, [](int, int) { return 0.0f; });
}

TEST(LineBreaking, WrapsBetweenWordsSplitsOverlongWordsAndKeepsHardBreaks) {
    // Ranges index the glyph list, so dropped spaces and breaks show as gaps between them. In
    // "wraps at the space" all five glyphs need 50 but the box is 45: the first line ends before
    // the space at index 2, the second starts at 3, and each is 20 wide.
    const int S = 0, B = eng::TextLine::kBreak;
    struct Case {
        const char* what;
        std::vector<int> glyphs;
        // Zero means no limit, so only hard breaks end a line.
        float box;
        std::vector<std::pair<int, int>> lines;  // [begin, end)
        // Spaces dropped at a wrap or at the end do not count, kept leading ones do.
        std::vector<float> widths;
    } cases[] = {
        {"no box, no wrap", {1, 1, S, 2, 2}, 0, {{0, 5}}, {50}},
        {"fits exactly", {1, 1, S, 2, 2}, 50, {{0, 5}}, {50}},
        {"wraps at the space", {1, 1, S, 2, 2}, 45, {{0, 2}, {3, 5}}, {20, 20}},
        {"spaces at the wrap vanish", {1, S, S, S, 2}, 25, {{0, 1}, {4, 5}}, {10, 10}},
        {"trailing spaces never wrap", {1, 1, S, S, S}, 25, {{0, 2}}, {20}},
        {"long word is split", {1, 1, 1, 1, 1}, 25, {{0, 2}, {2, 4}, {4, 5}}, {20, 20, 10}},
        {"hard break", {1, B, 2}, 0, {{0, 1}, {2, 3}}, {10, 10}},
        {"trailing break adds an empty line", {1, B}, 0, {{0, 1}, {2, 2}}, {10, 0}},
        {"leading spaces are kept", {S, 1}, 0, {{0, 2}}, {20}},
    };
    for (const Case& c : cases) {
        auto lines = Break(c.glyphs, c.box);
        // Fatal, because the loop below indexes the expected lines by the actual count.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].begin, c.lines[i].first) << c.what << " line " << i;
            EXPECT_EQ(lines[i].end, c.lines[i].second) << c.what << " line " << i;
            EXPECT_FLOAT_EQ(lines[i].width, c.widths[i]) << c.what << " line " << i;
        }
    }
    // No glyphs give no line at all, whereas a break at the end of a text does open an empty one.
    EXPECT_TRUE(Break({}, 0).empty());
}

TEST(Font, MissingFontFileIsReportedByName) {
    try {
        Font f("/nonexistent/NoSuchFont.ttf");
        // Reached only if the constructor did not throw.
        FAIL() << "loaded a font that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/NoSuchFont.ttf"), std::string::npos);
    }
    // A file that is there but is no font.
    const std::string notFont = testing::TempDir() + "not_a_font.ttf";
    FILE* out = std::fopen(notFont.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // This file opens without trouble, so the exception has to come from its content being
    // refused.
    std::fputs("this is plain text and certainly not a TrueType face", out);
    std::fclose(out);
    EXPECT_THROW(Font f(notFont), std::runtime_error);
}

class DefaultFont : public testing::Test {
protected:
    // googletest builds a new fixture object for each test; the const reference keeps the tests
    // from changing the font.
    const Font& font = Font::Default();
};

TEST_F(DefaultFont, AtlasIsCoverageWithGlyphsInIt) {
    // One value per texel, with no colour channels; the row lookup below relies on this.
    ASSERT_EQ(font.pixels().size(), size_t(font.width()) * font.height());
    auto quads = font.Layout("A", 48, TextAlign::Left, 0);
    ASSERT_EQ(quads.size(), 1u);
    const GlyphQuad& q = quads[0];
    EXPECT_LT(q.u0, q.u1);
    EXPECT_LT(q.v0, q.v1);
    // The middle of an "A"'s box has ink somewhere along its row.
    int y = int((q.v0 + q.v1) * 0.5f * font.height());
    int ink = 0;
    // Texture coordinates are fractions of the atlas, so multiplying by its width gives texel
    // columns. The strongest value on the row is kept, since the row also crosses the gaps between
    // the strokes.
    for (int x = int(q.u0 * font.width()); x < int(q.u1 * font.width()); ++x)
        ink = std::max<int>(ink, font.pixels()[size_t(y) * font.width() + x]);
    EXPECT_GT(ink, 200);
    EXPECT_TRUE(Font::Bold().HasGlyph(U'A'));
}

TEST_F(DefaultFont, MeasureGrowsWithLengthAndSize) {
    eng::Vec2 shortText = font.Measure("Score", 36);
    eng::Vec2 longText = font.Measure("Score: 1250", 36);
    eng::Vec2 bigger = font.Measure("Score", 72);
    EXPECT_GT(shortText.x, 0);
    EXPECT_GT(longText.x, shortText.x);
    // Widths may miss exact doubling by 2 percent: if the larger is 200, twice the smaller may lie
    // between 196 and 204. Heights have to double almost exactly.
    EXPECT_NEAR(bigger.x, 2 * shortText.x, 0.02f * bigger.x);
    EXPECT_NEAR(bigger.y, 2 * shortText.y, 0.01f);
    EXPECT_FLOAT_EQ(shortText.y, font.LineHeight(36));
    EXPECT_GT(font.LineHeight(36), 36);  // ascent and descent together exceed the em
    EXPECT_LT(font.LineHeight(36), 36 * 1.5f);
    // An empty text has no height either, not even that of one line.
    EXPECT_EQ(font.Measure("", 36), eng::Vec2(0));
    EXPECT_EQ(font.Measure("Score", 0), eng::Vec2(0));
    EXPECT_TRUE(font.Layout("Score", -5, TextAlign::Left, 0).empty());
}

// The drawing path lays every text of a frame out into one kept buffer: nothing of a longer,
// wrapped text before may show in a shorter one after it.
TEST_F(DefaultFont, OneBufferServesTextAfterTextAsFreshLayoutsWould) {
    struct Case {
        const char* text;
        float px, box;
        TextAlign align;
    };
    // The longest, wrapped text comes first, so the buffer holds more quads than any later case
    // needs and leftovers would show up in the size check.
    const Case cases[] = {{"Stage 12 Completed\nNew Best! 12500", 48, 220, TextAlign::Center},
                          {"Combo x3", 28, 0, TextAlign::Right},
                          {"", 28, 0, TextAlign::Left},
                          {"A", 80, 0, TextAlign::Left},
                          {"rows rise from below", 28, 120, TextAlign::Left}};
    // Declared outside the loop on purpose: reuse from case to case is what is being tested.
    std::vector<GlyphQuad> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const eng::Vec2 size = font.LayoutInto(c.text, c.px, c.align, c.box, kept);
        const std::vector<GlyphQuad> fresh = font.Layout(c.text, c.px, c.align, c.box);
        ASSERT_EQ(kept.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) {
            // Compared exactly, as the same text and settings must give the same floats whichever
            // buffer they land in.
            EXPECT_EQ(kept[i].x0, fresh[i].x0);
            EXPECT_EQ(kept[i].y0, fresh[i].y0);
            EXPECT_EQ(kept[i].u1, fresh[i].u1);
        }
        // The size returned along with the quads has to be the one Measure gives for the same box.
        EXPECT_EQ(size, font.Measure(c.text, c.px, c.box));
    }
}

TEST_F(DefaultFont, LineBreakGivesTwoLines) {
    const float lh = font.LineHeight(40);
    eng::Vec2 two = font.Measure("GAME\nOVER", 40);
    EXPECT_FLOAT_EQ(two.y, 2 * lh);
    // The width of a text is that of its widest line.
    EXPECT_NEAR(two.x, std::max(font.Measure("GAME", 40).x, font.Measure("OVER", 40).x), 0.01f);
    auto lines = ByLine(font.Layout("GAME\nOVER", 40, TextAlign::Left, 0), lh);
    ASSERT_EQ(lines.size(), 2u);
    // Four letters each: the break itself makes no quad.
    EXPECT_EQ(lines[0].size(), 4u);
    EXPECT_EQ(lines[1].size(), 4u);
    EXPECT_NEAR(Left(lines[0]), Left(lines[1]), 4.0f);  // both start at the left edge
    // A carriage return with its line feed is one break, so there are two empty lines; counting
    // both characters would give three.
    EXPECT_FLOAT_EQ(font.Measure("\r\n", 40).y, 2 * lh);
}

TEST_F(DefaultFont, NarrowBoxWrapsBetweenWords) {
    const char* text = "Tap the cubes to cut";
    // The box comes from the font's own measurement, so the wrap falls after "cubes" whatever the
    // metrics are. The extra pixel keeps rounding from pushing that word down.
    const float size = 32, box = font.Measure("Tap the cubes", size).x + 1;
    auto lines = ByLine(font.Layout(text, size, TextAlign::Left, box), font.LineHeight(size));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 11u);  // "Tap the cubes" without its spaces
    EXPECT_EQ(lines[1].size(), 5u);   // "to cut"
    // Half a pixel of slack, because quads bound the drawn shape and not the advance that wrapping
    // goes by.
    for (auto& line : lines) EXPECT_LE(Right(line), box + 0.5f);
    EXPECT_NEAR(font.Measure(text, size, box).y, 2 * font.LineHeight(size), 0.01f);
    EXPECT_LE(font.Measure(text, size, box).x, box);
    // Unwrapped, the same text stays on one line.
    EXPECT_EQ(ByLine(font.Layout(text, size, TextAlign::Left, 0), font.LineHeight(size)).size(), 1u);
}

TEST_F(DefaultFont, AlignmentPlacesEachLineInTheBox) {
    const float size = 40, box = 500, lh = font.LineHeight(size);
    auto centred = ByLine(font.Layout("OYUN\nBİTTİ", size, TextAlign::Center, box), lh);
    ASSERT_EQ(centred.size(), 2u);
    for (auto& line : centred) {
        // Ink is not exactly the advance box, so allow a few pixels of side bearing.
        EXPECT_NEAR(Left(line), box - Right(line), 6.0f);
    }
    // Lines of very different length show that each one is moved to the edge by itself; shifting
    // the text as one block would leave the "x" far from it.
    auto right = ByLine(font.Layout("x\nwide line", size, TextAlign::Right, box), lh);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_NEAR(Right(right[0]), box, 6.0f);
    EXPECT_NEAR(Right(right[1]), box, 6.0f);
    EXPECT_NEAR(Left(font.Layout("x", size, TextAlign::Left, box)), 0, 6.0f);
    // With no box, lines align within the widest one.
    auto inWidest = ByLine(font.Layout("x\nwide line", size, TextAlign::Right, 0), lh);
    EXPECT_NEAR(Right(inWidest[0]), Right(inWidest[1]), 2.0f);
}

TEST_F(DefaultFont, TurkishAndTypographicLettersHaveTheirOwnGlyphs) {
    for (char32_t c : std::u32string(U"ğüşıöçİĞÜŞÖÇ…×"))
        EXPECT_TRUE(font.HasGlyph(c)) << "U+" << std::hex << unsigned(c);
    // A character the face lacks, to show that HasGlyph can also say no.
    EXPECT_FALSE(font.HasGlyph(U'\U0001F642'));
    // Each letter draws as one quad, and not the quad the fallback draws.
    const std::string letters = "ğüşıöçİĞÜŞÖÇ";
    auto quads = font.Layout(letters, 48, TextAlign::Left, 0);
    // Twelve letters of two bytes each: 24 quads would mean that bytes were drawn instead of
    // characters.
    ASSERT_EQ(quads.size(), 12u);
    // The byte FF is never valid UTF-8, so it decodes to the replacement character and shows what
    // the fallback looks like.
    auto fallback = font.Layout("\xFF", 48, TextAlign::Left, 0);
    ASSERT_EQ(fallback.size(), 1u);
    for (size_t i = 0; i < quads.size(); ++i) {
        // Two quads with the same top left corner in the atlas would be showing the same picture.
        EXPECT_FALSE(quads[i].u0 == fallback[0].u0 && quads[i].v0 == fallback[0].v0) << i;
        for (size_t j = i + 1; j < quads.size(); ++j)
            EXPECT_FALSE(quads[i].u0 == quads[j].u0 && quads[i].v0 == quads[j].v0) << i << "," << j;
    }
    // Dotted capital I is taller than the dotless one, so it really is its own picture.
    auto dotted = font.Layout("İ", 48, TextAlign::Left, 0)[0];
    auto plain = font.Layout("I", 48, TextAlign::Left, 0)[0];
    // y grows downwards, so the taller letter has the smaller top.
    EXPECT_LT(dotted.y0, plain.y0);
}

TEST_F(DefaultFont, MalformedTextDrawsPlaceholdersAndNeverReadsPastTheEnd) {
    // The string with a zero byte inside is given its length, as it would otherwise end after the
    // "a".
    const std::string bad[] = {"\xFF\xFE", "ab\xE2\x82", std::string("a\0b", 3), "\xC0\xAF\xED\xA0\x80",
                               "\x01\x02\x7F", "\U0001F642 emoji"};
    for (const std::string& s : bad) {
        auto quads = font.Layout(s, 30, TextAlign::Center, 100);
        // What is drawn for these texts is left open; each quad must only stay inside the atlas.
        for (const GlyphQuad& q : quads) {
            EXPECT_GE(q.u0, 0.0f);
            EXPECT_LE(q.u1, 1.0f);
            EXPECT_GE(q.v0, 0.0f);
            EXPECT_LE(q.v1, 1.0f);
        }
        EXPECT_GE(font.Measure(s, 30).x, 0);
    }
    // Two invalid bytes give two placeholders, so bad input stays visible.
    EXPECT_EQ(font.Layout("\xFF\xFE", 30, TextAlign::Left, 0).size(), 2u);
    EXPECT_EQ(font.Layout("\x01\x02\x7F", 30, TextAlign::Left, 0).size(), 0u);  // controls drop out
}

TEST_F(DefaultFont, KerningTightensPairsTheFontKerns) {
    const float size = 64;
    // Measured one at a time the letters have no neighbour to be kerned against, so whatever "AV"
    // is narrower by comes from the pair.
    float apart = font.Measure("A", size).x + font.Measure("V", size).x;
    float together = font.Measure("AV", size).x;
    EXPECT_LT(together, apart - 1.0f);
    // Layout agrees with Measure, so a centred text is centred by what is drawn.
    auto quads = font.Layout("AV", size, TextAlign::Left, 0);
    ASSERT_EQ(quads.size(), 2u);
    // The V's quad starts before the A's ends, so the kerning reaches the drawn positions too.
    EXPECT_LT(quads[1].x0, quads[0].x1);
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // had_ tells an unset variable from one set to an empty string. The value is copied
        // because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) had_ = true, old_ = old;
        setenv(name, value, 1);
    }
    // A variable that was not there before is removed again, not left behind empty.
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name has to outlive the object; a string literal does.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(FontLookup, OverrideWinsAndAnUnreadableOneFallsBackToTheSystemFont) {
    // Looked up before this test sets the override, and used below as the font to fall back to.
    const std::string regular = Font::FindFile(false);
    ASSERT_NE(regular.find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(Font::FindFile(true).find("DejaVuSans-Bold.ttf"), std::string::npos);
    {
        const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
        // Skipping returns from the whole test, so the fallback part is not run on such a machine
        // either.
        if (!std::ifstream(serif)) GTEST_SKIP() << "no DejaVu Serif to override with";
        // Lives only to the end of the block, so the second override starts from the original
        // environment.
        ScopedEnv env("STACKRISE_FONT", serif.c_str());
        EXPECT_EQ(Font::FindFile(false), serif);
        EXPECT_EQ(Font(serif).path(), serif);
    }
    ScopedEnv env("STACKRISE_FONT", "/nonexistent/font.ttf");
    std::string warned;
    // The sink writes into a local string by reference, so the previous sink must be put back
    // before this function ends.
    auto old = eng::Log::SetSink([&](eng::LogLevel, std::string_view line) { warned += line; });
    EXPECT_EQ(Font::FindFile(false), regular);
    eng::Log::SetSink(old);
    // The fallback must not be silent: the warning has to name the path that could not be used.
    EXPECT_NE(warned.find("/nonexistent/font.ttf"), std::string::npos);
}

}  // namespace
