#pragma once
// A fresh folder under the system's temporary directory, removed with the object. Tests write
// content folders, saves and script files into it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sf::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "sf_test") {
        static int n = 0;
        dir_ = std::filesystem::temp_directory_path() /
               (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string path() const { return dir_.string(); }
    std::string at(const std::string& rel) const { return (dir_ / rel).string(); }
    // Writes the bytes as they are, creating the folders on the way.
    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(dir_ / rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::filesystem::path dir_;
};

}  // namespace sf::test
