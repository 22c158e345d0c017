/*
 * Reads a sprite's pixel size from the first 24 bytes of its PNG file and remembers the answer per
 * sprite path, failures included. Changing the folder or the lookup drops the remembered sizes,
 * since the same path may then lead to another file.
 */
#include "platform/ui/SpriteSize.h"

#include <cstdio>
#include <cstring>

namespace sf {

bool readPngSize(const std::string& file, int& width, int& height) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    // Signature (8), IHDR length (4), "IHDR" (4), width (4, big-endian), height (4).
    unsigned char h[24];
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n != sizeof h || std::memcmp(h, kSig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    // Joining the bytes by hand makes the result independent of the machine's byte order: 0, 0, 1,
    // 0 gives 256.
    auto be32 = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    uint32_t w = be32(h + 16), hh = be32(h + 20);
    // The cap of 1048576 keeps both sizes within int and exact as floats.
    if (w == 0 || hh == 0 || w > 1u << 20 || hh > 1u << 20) return false;
    width = int(w);
    height = int(hh);
    return true;
}

void SpriteSizeCache::setContentDir(std::string dir) {
    dir_ = std::move(dir);
    sizes_.clear();
}

void SpriteSizeCache::setFileLookup(FileLookup lookup) {
    lookup_ = std::move(lookup);
    sizes_.clear();
}

bool SpriteSizeCache::size(const std::string& path, Vec2& out) {
    if (path.empty()) return false;
    auto it = sizes_.find(path);
    if (it == sizes_.end()) {
        int w = 0, h = 0;
        std::string file = lookup_ ? lookup_(path) : dir_.empty() ? path : dir_ + "/" + path;
        Vec2 s = readPngSize(file, w, h) ? Vec2{float(w), float(h)} : Vec2{};
        it = sizes_.emplace(path, s).first;
    }
    // Read sizes are at least 1, so 0 marks a failed read; out then stays untouched.
    if (it->second.x <= 0) return false;
    out = it->second;
    return true;
}

}  // namespace sf
