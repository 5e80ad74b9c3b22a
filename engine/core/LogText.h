// Text from outside (a command-line value, a line of a file, a file name) as a message or a
// log line shows it: one line, no byte a terminal would act on or could not show, and short,
// so a binary file or a runaway value still gives one readable line.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

namespace logtext {

// Length of the well-formed UTF-8 letter at text[i], or 0 when the bytes there are not one.
inline std::size_t LetterLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = at(i);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b == 0xE0) n = 3, lo = 0xA0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) n = 3;
    else if (b == 0xED) n = 3, hi = 0x9F;  // no UTF-16 surrogates
    else if (b == 0xF0) n = 4, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) n = 4;
    else if (b == 0xF4) n = 4, hi = 0x8F;  // nothing past U+10FFFF
    else return 0;
    if (i + n > text.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

inline void AppendHex(std::string& out, unsigned char b) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
}

// The letter at text[i] as shown; sets used to the bytes it took. Control characters (C0,
// DEL, C1) and bytes that are not UTF-8 become escapes; with escapeSelf, so do the backslash
// and the single quote, which keeps the escapes unambiguous inside quotes.
inline std::string ShownLetter(std::string_view text, std::size_t i, bool escapeSelf, std::size_t& used) {
    const std::size_t n = LetterLength(text, i);
    const auto b = static_cast<unsigned char>(text[i]);
    std::string out;
    if (n == 0) {
        used = 1;
        AppendHex(out, b);
        return out;
    }
    used = n;
    if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
        AppendHex(out, b);
        AppendHex(out, static_cast<unsigned char>(text[i + 1]));
        return out;
    }
    if (n > 1) return std::string(text.substr(i, n));
    switch (b) {
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case '\\': return escapeSelf ? "\\\\" : "\\";
        case '\'': return escapeSelf ? "\\'" : "'";
        default: break;
    }
    if (b < 0x20 || b == 0x7F) AppendHex(out, b);
    else out += static_cast<char>(b);
    return out;
}

}  // namespace logtext

// A text from outside in single quotes, escaped, and cut between letters once the shown text
// would pass most bytes ("..." inside the quotes says it was cut).
inline std::string QuoteLogText(std::string_view text, std::size_t most = 40) {
    std::string out = "'";
    for (std::size_t i = 0; i < text.size();) {
        std::size_t used = 0;
        const std::string letter = logtext::ShownLetter(text, i, true, used);
        if (out.size() - 1 + letter.size() > most) return out + "...'";
        out += letter;
        i += used;
    }
    return out + "'";
}

// A file name at the head of a message ("FILE:LINE: problem"): escaped, and when long cut at
// its start, since the end names the file.
inline std::string LogPath(std::string_view path, std::size_t most = 160) {
    std::vector<std::string> letters;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < path.size();) {
        std::size_t used = 0;
        letters.push_back(logtext::ShownLetter(path, i, true, used));
        shown += letters.back().size();
        i += used;
    }
    std::size_t first = 0;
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

// A file name from outside in single quotes, as LogPath shows it.
inline std::string QuoteLogPath(std::string_view path, std::size_t most = 160) {
    return "'" + LogPath(path, most) + "'";
}

// A whole message made of parts that may carry raw text (an exception's reason, a path):
// control characters and bytes that are not UTF-8 become escapes, so it stays one line, cut
// between letters past most bytes. A backslash stays as it is, so parts already escaped pass
// unchanged.
inline std::string OneLogLine(std::string_view line, std::size_t most = std::string_view::npos) {
    std::string out;
    out.reserve(std::min(line.size(), most));
    for (std::size_t i = 0; i < line.size();) {
        std::size_t used = 0;
        const std::string letter = logtext::ShownLetter(line, i, false, used);
        if (out.size() + letter.size() > most) return out + "...";
        out += letter;
        i += used;
    }
    return out;
}

}  // namespace eng
