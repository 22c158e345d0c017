#pragma once
// Pixel sizes of sprite files, read from the PNG header only (no decoding), cached per path.
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/math/Math.h"

namespace sf {

// Width and height from a PNG file's header; false if the file is missing or not a PNG.
bool readPngSize(const std::string& file, int& width, int& height);

class SpriteSizeCache {
public:
    // Sprite paths are relative to this folder (the content folder).
    void setContentDir(std::string dir);
    const std::string& contentDir() const { return dir_; }
    // Where a sprite path is read from, when the session has more than one folder (an overlay
    // searched before the content folder); replaces the plain join with the folder.
    using FileLookup = std::function<std::string(const std::string& path)>;
    void setFileLookup(FileLookup lookup);
    // False for an empty path or an unreadable file (remembered until the folder changes).
    bool size(const std::string& spritePath, Vec2& out);

private:
    std::string dir_ = "content";
    FileLookup lookup_;
    std::unordered_map<std::string, Vec2> sizes_;  // {0, 0}: unreadable
};

}  // namespace sf
