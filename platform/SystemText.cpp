/*
 * Reduces a locale name to its bare language code and checks the shape of an address, looking only
 * at ASCII characters so that the process locale has no influence.
 */
#include "platform/SystemText.h"

namespace plat {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string LanguageCode(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        if (!IsAsciiLetter(c)) return "en";
        // Setting bit 0x20 lowers an ASCII letter, 'T' (0x54) to 't' (0x74); the letter check
        // above makes this valid.
        code.push_back(static_cast<char>(c | 0x20));
    }
    // Two- and three-letter codes only; "c" and "posix" are the no-locale names.
    if (code.size() < 2 || code.size() > 3) return "en";
    return code;
}

bool IsOpenableUrl(std::string_view url) {
    if (url.empty() || !IsAsciiLetter(url[0])) return false;
    std::size_t i = 1;
    while (i < url.size() && (IsAsciiLetter(url[i]) || IsAsciiDigit(url[i]) || url[i] == '+' ||
                              url[i] == '-' || url[i] == '.'))
        ++i;
    // The scheme must end in a colon with something after it: "market:x" passes, "https:" does
    // not.
    if (i >= url.size() || url[i] != ':' || i + 1 >= url.size()) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace plat
