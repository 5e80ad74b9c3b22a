// Writes a frame read back from the renderer as a PNG file (--screenshot, bug reports).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// rgba: width x height RGBA8 pixels, top row first. On failure returns false and, when
// error is given, says why (naming the path).
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string* error);

}  // namespace eng
