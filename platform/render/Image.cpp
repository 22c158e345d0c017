/*
 * Moves RGBA8 images between files and memory through the stb single-file libraries, whose
 * implementations are compiled here, and can turn an image upside down in place.
 */
#include "platform/render/Image.h"

#include <algorithm>
#include <cstring>

// Static linkage keeps these private to this file, so another library that carries its own
// copy of the same single-file decoders cannot clash with it at link time.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace sf::render {

bool loadImage(const std::string& path, Image& out) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb deliver four channels whatever the file holds; `channels` receives the
    // file's own count and isn't used. On failure `out` keeps its previous contents.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) return false;
    out.width = w;
    out.height = h;
    // The pixels are copied into the vector, so stb's buffer has to be freed separately.
    out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool writePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

void flipRows(Image& image) {
    const size_t pitch = static_cast<size_t>(image.width) * 4;
    // Rows swap in pairs from both ends inwards. With 5 rows, 0 and 4 swap, then 1 and 3, and row
    // 2 stays; an empty image never enters the loop.
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.rgba.begin() + top * pitch, image.rgba.begin() + (top + 1) * pitch,
                         image.rgba.begin() + bottom * pitch);
}

}  // namespace sf::render
