#pragma once
// Image: an RGBA picture in memory, eight bits per channel, top row first (as a PNG file
// stores it). Screenshots and the generated sprite art are images.
#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace render {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(std::size_t(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    // Pixel (x, y) with y counted from the top row.
    glm::u8vec4 At(int x, int y) const;
    void Set(int x, int y, glm::u8vec4 c);
    // Pixel (x, y) with y counted from the bottom row, the way screen positions are given.
    glm::u8vec4 AtFromBottom(int x, int y) const { return At(x, height - 1 - y); }
};

// Writes `image` as a PNG file; false (with the reason in `error`) when it cannot.
bool SavePng(const Image& image, const std::string& path, std::string* error = nullptr);

}  // namespace render
