/*
 * Turns UTF-8 bytes into codepoints in one forward pass: the lead byte fixes how many bytes must
 * follow, and a bad byte yields U+FFFD instead of an error.
 */
#include "engine/render/TextLayout.h"

namespace eng {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    DecodeUtf8(s, out);
    return out;
}

void DecodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    // A codepoint takes at least one byte, so the byte count is enough room and no push_back below
    // reallocates.
    out.reserve(s.size());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int need = 0;
        char32_t cp = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) need = 1, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;       // overlong
            else if (b == 0xED) hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3, cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;       // overlong
            else if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            const unsigned char c = j < n ? static_cast<unsigned char>(s[j]) : 0;
            const unsigned char cl = k == 0 ? lo : 0x80, ch = k == 0 ? hi : 0xBF;
            if (j >= n || c < cl || c > ch) {
                ok = false;
                break;
            }
            // Each following byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // A broken sequence swallows only its valid prefix; the offending byte starts afresh.
        out.push_back(ok ? cp : char32_t(0xFFFD));
        // j is at least i + 1 even when the second byte fails, so the loop moves on after each
        // sequence.
        i = j;
    }
}

}  // namespace eng
