#include "engine/render/Screenshot.h"

#include <cerrno>
#include <cstring>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write screenshot " + path + ": " + why;
        return false;
    };
    if (width <= 0 || height <= 0) return fail("the picture is empty");
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return fail("the pixels do not match " + std::to_string(width) + " x " + std::to_string(height));
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4))
        return fail(errno ? std::strerror(errno) : "the encoder failed");
    return true;
}

}  // namespace eng
