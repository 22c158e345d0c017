#pragma once
// A content folder packed into one file, for fuzzing: files one after another, each starting
// with a header line "@@@ relative/path". Text before the first header is build.json.
// Paths are kept to [A-Za-z0-9_./-] without "..", so a fuzzed pack never writes outside its
// folder; later files of the same path replace earlier ones.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace sf::fuzz {

inline bool safePath(std::string_view p) {
    if (p.empty() || p.size() > 100 || p.front() == '/' || p.find("..") != std::string_view::npos) return false;
    for (char c : p)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '-')) return false;
    return true;
}

// Writes the pack's files under `dir` (emptied first); at most 32 files.
inline void unpack(std::string_view pack, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    std::string path = "build.json";
    int files = 0;
    size_t pos = 0;
    while (pos <= pack.size() && files < 32) {
        size_t next = pack.find("\n@@@ ", pos);
        std::string_view body = pack.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
        if (safePath(path)) {
            std::filesystem::create_directories((dir / path).parent_path(), ec);
            std::ofstream(dir / path, std::ios::binary) << body;
            ++files;
        }
        if (next == std::string_view::npos) break;
        size_t lineEnd = pack.find('\n', next + 5);
        path = std::string(pack.substr(next + 5, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - next - 5));
        if (lineEnd == std::string_view::npos) break;
        pos = lineEnd + 1;
    }
}

}  // namespace sf::fuzz
