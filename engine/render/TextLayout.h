// The pure half of text layout: UTF-8 decoding and line breaking over glyph advances. Font
// feeds them its metrics; they know nothing of fonts, so tests drive them with made-up widths.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Codepoints of utf8. Each malformed sequence (stray continuation, overlong form, surrogate,
// beyond U+10FFFF, cut short) becomes one U+FFFD, as the Unicode standard recommends.
std::u32string DecodeUtf8(std::string_view utf8);
// The same into out (cleared first), which keeps its capacity from text to text.
void DecodeUtf8(std::string_view utf8, std::u32string& out);

// One laid-out line: glyph indices [begin, end) without trailing spaces, and its width.
struct TextLine {
    static constexpr int kBreak = -1;  // the glyph list's marker for a hard line break
    int begin = 0;
    int end = 0;
    float width = 0;
};

// Splits glyphs (kBreak marks "\n") into lines. With boxWidth > 0 a line ends at the last
// space before the glyph that would overflow; a word wider than the box is split where it
// overflows. advance(g) and kern(prev, g) give widths in pixels; space is the space glyph.
// Into lines (cleared first), which keeps its capacity from text to text.
template <class Advance, class Kern>
void BreakLines(const std::vector<int>& glyphs, int space, float boxWidth, Advance advance, Kern kern,
                std::vector<TextLine>& lines) {
    lines.clear();
    const int n = int(glyphs.size());
    if (n == 0) return;
    const bool wrap = boxWidth > 0;
    int start = 0;
    for (;;) {
        float pen = 0, inkWidth = 0, widthAtBreak = 0;
        int prev = -1, contentEnd = start, endAtBreak = start, lastBreak = -1;
        bool wrapped = false;
        int i = start;
        for (; i < n && glyphs[i] != TextLine::kBreak; ++i) {
            const int g = glyphs[i];
            const float next = pen + (prev >= 0 ? kern(prev, g) : 0.0f) + advance(g);
            if (g == space) {
                if (contentEnd > start) lastBreak = i, widthAtBreak = inkWidth, endAtBreak = contentEnd;
                pen = next, prev = g;
                continue;
            }
            // Trailing spaces never wrap a line: only a visible glyph can overflow.
            if (wrap && next > boxWidth + 1e-3f && contentEnd > start) {
                if (lastBreak >= 0) {
                    lines.push_back({start, endAtBreak, widthAtBreak});
                    start = lastBreak;
                } else {
                    lines.push_back({start, contentEnd, inkWidth});
                    start = i;
                }
                while (start < n && glyphs[start] == space) ++start;
                wrapped = true;
                break;
            }
            pen = next, prev = g, inkWidth = pen, contentEnd = i + 1;
        }
        if (wrapped) continue;
        lines.push_back({start, contentEnd, inkWidth});
        if (i >= n) break;
        start = i + 1;  // past the break
        if (start == n) {
            lines.push_back({n, n, 0});  // a text ending in "\n" has an empty last line
            break;
        }
    }
}

template <class Advance, class Kern>
std::vector<TextLine> BreakLines(const std::vector<int>& glyphs, int space, float boxWidth,
                                 Advance advance, Kern kern) {
    std::vector<TextLine> lines;
    BreakLines(glyphs, space, boxWidth, advance, kern, lines);
    return lines;
}

}  // namespace eng
