/*
 * Gives bounds-checked access to single pixels and saves pictures through stb_image_write, whose
 * implementation is compiled in here as static functions.
 */
#include "render/image.hpp"

#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace render {

glm::u8vec4 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
    // At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, glm::u8vec4 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

bool SavePng(const Image& image, const std::string& path, std::string* error) {
    // The fields are public and can disagree; the writer reads width * height * 4 bytes, so a
    // shorter buffer would be overrun.
    if (image.empty() || image.rgba.size() != std::size_t(image.width) * image.height * 4) {
        if (error) *error = "the image to save as " + path + " is empty";
        return false;
    }
    // Cleared first so that an error left by an earlier call is not reported as the reason.
    errno = 0;
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        if (error)
            *error =
                "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

}  // namespace render
