/*
 * Lays JSON out in one fixed form and applies that to a folder of content files. runFormat
 * collects and sorts the .json files and passes each through formatContentText, which parses the
 * text and lets the recursive write() print the value. A file counts as formatted only when the
 * result equals its text byte for byte, which is why files are read and written in binary mode.
 * ordered_json keeps keys in the order written, where the plain json type would sort them.
 */
#include "app/shopfloor/Format.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/shopfloor/Install.h"
#include "platform/sim/GameSession.h"

namespace sf::app {

namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

// [0, 0, 2.5] passes and stays on one line. [[0, 1], [2, 3]] does not: its elements are arrays, so
// each goes on a line of its own and is then tested by itself.
bool allNumbers(const ordered_json& a) {
    return std::all_of(a.begin(), a.end(), [](const ordered_json& v) { return v.is_number(); });
}

// `depth` is the level of the value's own brackets: at depth 1 the members get 4 spaces and the
// closing bracket 2. The opening bracket gets no padding, because the caller has already written
// the indent or the key before it.
void write(const ordered_json& v, int depth, std::string& out) {
    const std::string pad(size_t(depth + 1) * 2, ' '), close(size_t(depth) * 2, ' ');
    if (v.is_object()) {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            // The key is wrapped as a JSON string so that dump() adds the quotes and escapes; -1
            // keeps the dump on one line.
            out += pad + ordered_json(it.key()).dump(-1, ' ', false, ordered_json::error_handler_t::strict) + ": ";
            write(it.value(), depth + 1, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += close + "}";
    } else if (v.is_array()) {
        if (v.empty()) {
            out += "[]";
            return;
        }
        if (allNumbers(v)) {
            out += "[";
            for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i].dump();
            out += "]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += pad;
            write(v[i], depth + 1, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += close + "]";
    } else {
        out += v.dump(-1, ' ', false, ordered_json::error_handler_t::strict);
    }
}

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

bool formatContentText(const std::string& text, std::string& out, std::string* error) {
    ordered_json j;
    try {
        // `out` is cleared only after a successful parse, so a failed call leaves the caller's
        // text as it was.
        j = ordered_json::parse(text);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    out.clear();
    write(j, 0, out);
    // The final newline belongs to the layout: a file without it counts as unformatted.
    out += "\n";
    return true;
}

int runFormat(const std::vector<std::string>& args) {
    std::string dir = defaultContentDir();
    bool check = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--check") check = true;
        else if (args[i] == "--content" && i + 1 < args.size()) dir = args[++i];
        else {
            std::fprintf(stderr, "unknown option %s\n", args[i].c_str());
            return 2;
        }
    }
    std::vector<fs::path> files;
    std::error_code ec;
    // With `ec` passed along, a missing or unreadable folder ends the loop instead of throwing,
    // and is reported just below.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", dir.c_str(), ec.message().c_str());
        return 2;
    }
    // Directory order is unspecified; sorting gives the same order of messages on every run.
    std::sort(files.begin(), files.end());
    int unformatted = 0, rewritten = 0;
    for (const fs::path& p : files) {
        const std::string shown = fs::relative(p, dir, ec).string();
        std::string text, formatted, error;
        if (!readFile(p, text)) {
            std::fprintf(stderr, "%s: cannot read\n", shown.c_str());
            return 2;
        }
        // The first file that is not JSON stops the command. Without --check, files earlier in the
        // order may already have been rewritten.
        if (!formatContentText(text, formatted, &error)) {
            std::fprintf(stderr, "%s: not JSON: %s\n", shown.c_str(), error.c_str());
            return 2;
        }
        if (formatted == text) continue;
        ++unformatted;
        if (check) {
            std::fprintf(stderr, "%s: not formatted (shopfloor format rewrites it)\n", shown.c_str());
            continue;
        }
        std::ofstream outFile(p, std::ios::binary | std::ios::trunc);
        // The explicit flush brings out a failed write, such as a full disk, while it can still be
        // reported; the destructor would swallow it.
        if (!(outFile << formatted) || !outFile.flush()) {
            std::fprintf(stderr, "%s: cannot write\n", shown.c_str());
            return 1;
        }
        ++rewritten;
    }
    if (check) {
        if (unformatted) return 1;
        std::printf("%zu content files formatted\n", files.size());
        return 0;
    }
    std::printf("%d of %zu content files rewritten\n", rewritten, files.size());
    return 0;
}

}  // namespace sf::app
