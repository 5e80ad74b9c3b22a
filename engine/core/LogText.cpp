/*
 * Turns arbitrary bytes into text that stays on one log line. The text functions walk their input
 * with ShownLetter, which keeps well-formed UTF-8, escapes the rest and reports the bytes it took,
 * by which the caller advances. LogQuoted and LogBlob apply their limit to the input bytes, while
 * QuoteLogText, LogPath and OneLogLine apply it to the text as shown; quotes and cut marks come on
 * top.
 */
#include "engine/core/LogText.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

// Returns 1 to 4, or 0 when no well-formed letter starts at i, which must lie inside the text. E2
// 82 AC gives 3; a lone 82 gives 0.
std::size_t logtext::LetterLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = at(i);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII. The raised
    // lower bounds after E0 and F0 shut out overlong forms too.
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b == 0xE0) n = 3, lo = 0xA0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) n = 3;
    else if (b == 0xED) n = 3, hi = 0x9F;  // no UTF-16 surrogates
    else if (b == 0xF0) n = 4, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) n = 4;
    else if (b == 0xF4) n = 4, hi = 0x8F;  // nothing past U+10FFFF
    else return 0;
    // The length test comes first, so a letter cut off by the end of the text is never read past
    // it.
    if (i + n > text.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

namespace {

// High half first: 0x1b gives the digits 1 and b.
void AppendHex(std::string& out, unsigned char b, const char* prefix, const char* digits) {
    out += prefix;
    out += digits[b >> 4];
    out += digits[b & 0xF];
}

void AppendEscape(std::string& out, unsigned char b) { AppendHex(out, b, "\\x", "0123456789abcdef"); }

// The letter at text[i] as shown; sets used to the bytes it took. Control characters (C0, DEL,
// C1) and bytes that are not UTF-8 become escapes; with a quote, the backslash and that quote
// are escaped too, which keeps the escapes unambiguous inside the quotes.
std::string ShownLetter(std::string_view text, std::size_t i, char quote, std::size_t& used) {
    const std::size_t n = logtext::LetterLength(text, i);
    const auto b = static_cast<unsigned char>(text[i]);
    std::string out;
    if (n == 0) {
        // Only one byte is taken, so the walk moves on and the next byte gets its own chance: E2
        // 41 shows as \xe2A.
        used = 1;
        AppendEscape(out, b);
        return out;
    }
    used = n;
    if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
        // A C1 control, which some terminals obey.
        AppendEscape(out, b);
        AppendEscape(out, static_cast<unsigned char>(text[i + 1]));
        return out;
    }
    if (n > 1) return std::string(text.substr(i, n));
    switch (b) {
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: break;
    }
    // OneLogLine passes 0 as the quote, so backslashes in its line stay single.
    if (quote != 0 && (b == '\\' || b == static_cast<unsigned char>(quote))) return std::string{'\\', static_cast<char>(b)};
    if (b < 0x20 || b == 0x7F) AppendEscape(out, b);
    else out += static_cast<char>(b);
    return out;
}

std::string CutNote(std::size_t total) { return "... (" + std::to_string(total) + " bytes)"; }

}  // namespace

// The cut may split a letter, whose bytes then show as escapes: C3 A9 with maxBytes 1 gives
// "\xc3"... (2 bytes).
std::string LogQuoted(std::string_view text, std::size_t maxBytes) {
    const std::string_view shown = text.substr(0, maxBytes);
    std::string out = "\"";
    for (std::size_t i = 0, used = 0; i < shown.size(); i += used) out += ShownLetter(shown, i, '"', used);
    out += '"';
    if (shown.size() < text.size()) out += CutNote(text.size());
    return out;
}

std::string LogBlob(std::string_view bytes, std::size_t maxBytes) {
    const std::string_view shown = bytes.substr(0, maxBytes);
    std::string out = "X'";
    for (char c : shown) AppendHex(out, static_cast<unsigned char>(c), "", "0123456789ABCDEF");
    out += '\'';
    if (shown.size() < bytes.size()) out += CutNote(bytes.size());
    return out;
}

std::string QuoteLogText(std::string_view text, std::size_t most) {
    std::string out = "'";
    for (std::size_t i = 0, used = 0; i < text.size(); i += used) {
        const std::string letter = ShownLetter(text, i, '\'', used);
        // The 1 taken off is the opening quote. With most 3, the letters a, b and a line feed give
        // 'ab...', since \n needs two places and one is left.
        if (out.size() - 1 + letter.size() > most) return out + "...'";
        out += letter;
    }
    return out + "'";
}

// Keeps the end of the path, where the file name is. Letters are only found walking forward, so
// they are collected first and then counted from the back.
std::string LogPath(std::string_view path, std::size_t most) {
    std::vector<std::string> letters;
    std::size_t shown = 0;
    for (std::size_t i = 0, used = 0; i < path.size(); i += used) {
        letters.push_back(ShownLetter(path, i, '\'', used));
        shown += letters.back().size();
    }
    std::size_t first = 0;
    // With most 5, /a/b.txt becomes ...b.txt. If not even the last letter fits, only the dots
    // remain.
    if (shown > most) {
        // Whole letters (and whole escapes) from the end, as many as fit.
        std::size_t kept = 0;
        first = letters.size();
        while (first > 0 && kept + letters[first - 1].size() <= most) kept += letters[--first].size();
    }
    std::string out = first > 0 ? "..." : "";
    for (std::size_t k = first; k < letters.size(); ++k) out += letters[k];
    return out;
}

std::string OneLogLine(std::string_view line, std::size_t most) {
    std::string out;
    // The smaller of the two, as most may be far above the line's length; escapes can still make
    // the string grow.
    out.reserve(std::min(line.size(), most));
    for (std::size_t i = 0, used = 0; i < line.size(); i += used) {
        const std::string letter = ShownLetter(line, i, 0, used);
        if (out.size() + letter.size() > most) return out + "...";
        out += letter;
    }
    return out;
}

// With seen_ 8 and lines_ 5 the warning starts "3 more"; while seen_ is at or below lines_ nothing
// is logged.
void LogBudget::Finish(std::string_view what) const {
    if (seen_ <= lines_) return;
    Log::Warning(std::to_string(seen_ - lines_) + " more " + std::string(what));
}

}  // namespace eng
