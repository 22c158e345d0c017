#pragma once
// RGBA8 images in memory and their PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace sf::render {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, top row first
};

// Any format stb_image reads (PNG, JPEG, ...), converted to RGBA8. False if unreadable.
bool loadImage(const std::string& path, Image& out);
// False if the image is empty or the file cannot be written.
bool writePng(const std::string& path, const Image& image);
// Reverses the row order in place (GL reads bottom row first).
void flipRows(Image& image);

}  // namespace sf::render
