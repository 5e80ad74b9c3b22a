#include "engine/render/Screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
// Its own file writer ignores failed writes and a failed close; ours checks them.
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

namespace {

void Append(void* context, void* data, int size) {
    auto* png = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    png->insert(png->end(), bytes, bytes + size);
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write screenshot " + path + ": " + why;
        return false;
    };
    if (width <= 0 || height <= 0) return fail("the picture is empty");
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return fail("the pixels do not match " + std::to_string(width) + " x " + std::to_string(height));
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), width * 4) || png.empty())
        return fail("the encoder failed");

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(std::strerror(errno));
    errno = 0;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    int why = errno;
    // A full disk often shows only when the last buffer is flushed on close.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    if (written) why = errno;
    // A cut-off picture would pass for one, so none is left behind.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    return fail(why ? std::strerror(why) : "the write failed");
}

}  // namespace eng
