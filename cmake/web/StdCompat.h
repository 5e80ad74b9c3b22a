// Included ahead of every C++ file of the browser build: what emscripten 3.1's C++ library
// lacks of the standard the code is written to, so the sources need no browser cases of their own.
#pragma once
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast needs types of one size");
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
