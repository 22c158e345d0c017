#pragma once
// A fresh temporary folder per test, and the trace lines of a run parsed as JSON.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace sf::servicestest {

using test::TempDir;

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
