#pragma once
// A fresh temporary folder per test, and the trace lines of a run parsed as JSON.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace sf::servicestest {

struct TempDir {
    std::filesystem::path dir;
    TempDir() {
        static int n = 0;
        dir = std::filesystem::temp_directory_path() /
              ("sf_services_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
    void write(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    std::string at(const std::string& rel) const { return (dir / rel).string(); }
};

inline std::vector<nlohmann::json> jsonLines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Lines of one kind.
inline std::vector<nlohmann::json> ofKind(const std::vector<nlohmann::json>& lines, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& l : lines)
        if (l.value("kind", "") == kind) out.push_back(l);
    return out;
}

}  // namespace sf::servicestest
