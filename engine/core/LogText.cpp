#include "engine/core/LogText.h"

#include <cstdint>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (b >= 0xc2 && b <= 0xdf) n = 2, cp = b & 0x1f;
    else if (b >= 0xe0 && b <= 0xef) n = 3, cp = b & 0x0f;
    else if (b >= 0xf0 && b <= 0xf4) n = 4, cp = b & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xc0) != 0x80) return 0;
        cp = cp << 6 | (c & 0x3f);
    }
    // Overlong forms, surrogates and the C1 controls (which some terminals obey) are not text.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff) ||
        (cp >= 0x80 && cp <= 0x9f))
        return 0;
    return n;
}

void Hex(std::string& out, unsigned char b, const char* prefix) {
    static const char kDigits[] = "0123456789ABCDEF";
    out += prefix;
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
}

std::string Cut(std::size_t total) { return "... (" + std::to_string(total) + " bytes)"; }

}  // namespace

std::string LogQuoted(std::string_view text, std::size_t maxBytes) {
    const std::string_view shown = text.substr(0, maxBytes);
    std::string out = "\"";
    for (std::size_t i = 0; i < shown.size();) {
        const auto b = static_cast<unsigned char>(shown[i]);
        if (b >= 0x20 && b < 0x7f) {
            if (b == '"' || b == '\\') out += '\\';
            out += static_cast<char>(b);
            ++i;
        } else if (b == '\n') {
            out += "\\n", ++i;
        } else if (b == '\t') {
            out += "\\t", ++i;
        } else if (b == '\r') {
            out += "\\r", ++i;
        } else if (std::size_t n = b >= 0x80 ? Utf8Length(shown, i) : 0; n != 0) {
            out.append(shown.substr(i, n));
            i += n;
        } else {
            Hex(out, b, "\\x");
            ++i;
        }
    }
    out += '"';
    if (shown.size() < text.size()) out += Cut(text.size());
    return out;
}

std::string LogBlob(std::string_view bytes, std::size_t maxBytes) {
    const std::string_view shown = bytes.substr(0, maxBytes);
    std::string out = "X'";
    for (char c : shown) Hex(out, static_cast<unsigned char>(c), "");
    out += '\'';
    if (shown.size() < bytes.size()) out += Cut(bytes.size());
    return out;
}

void LogBudget::Finish(std::string_view what) const {
    if (seen_ <= lines_) return;
    Log::Warning(std::to_string(seen_ - lines_) + " more " + std::string(what));
}

}  // namespace eng
