// What a fuzz target asserts: a broken promise prints what and stops, as a crash would, so
// libFuzzer keeps the input.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

inline void Require(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "broken promise: %s: %s\n", what, detail.substr(0, 400).c_str());
    std::abort();
}
