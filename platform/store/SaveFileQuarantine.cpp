/*
 * Renames an unusable save and its SQLite side files to one unused, timestamped name, so that a
 * new save can be started at the old path while the old data is kept.
 */
#include "platform/store/SaveFileQuarantine.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace sf {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSideSuffixes[] = {"-wal", "-shm"};

std::string utcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // Gives 16 characters without colons or spaces, so it fits the buffer and suits a file name.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

bool taken(const std::string& base) {
    std::error_code ec;
    // The link itself is checked, not its target, so a dangling symlink also counts as taken.
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (const char* suffix : kSideSuffixes)
        if (fs::exists(fs::symlink_status(base + suffix, ec))) return true;
    return false;
}

bool renameIfPresent(const std::string& from, const std::string& to, std::string& error) {
    std::error_code ec;
    // A missing file counts as success, since side files need not exist.
    if (!fs::exists(fs::symlink_status(from, ec))) return true;
    fs::rename(from, to, ec);
    if (ec) {
        error = "cannot rename " + from + " to " + to + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool moveSaveAside(const std::string& path, std::string& movedTo, std::string& error) {
    const std::string stem = path + ".corrupt-" + utcTimestamp();
    movedTo = stem;
    // Two bad saves within one second must not overwrite each other (rename replaces).
    for (int n = 2; taken(movedTo); ++n) movedTo = stem + "-" + std::to_string(n);
    for (const char* suffix : kSideSuffixes)
        if (!renameIfPresent(path + suffix, movedTo + suffix, error)) return false;
    return renameIfPresent(path, movedTo, error);
}

}  // namespace sf
