// Small pure helpers behind the platform's language and address functions, kept apart from
// SDL so they can be checked directly.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// The ISO 639 language of a locale name as systems spell it ("tr_TR.UTF-8", "en-US", "DE"):
// lower case, without region, encoding or modifier; "en" for an empty, "C" or "POSIX" locale
// or anything that is not a language code.
std::string LanguageCode(std::string_view locale);

// Whether url looks like an address an opener may be handed: a scheme ("https:", "market:")
// and no spaces or control characters. Anything else (an empty string, an option-like
// "-x", a bare path) is refused before it reaches the system's opener.
bool IsOpenableUrl(std::string_view url);

}  // namespace plat
