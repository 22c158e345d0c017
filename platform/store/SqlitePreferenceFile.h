#pragma once
// Private to the store: the SQLite save file behind a PreferenceStore. Keeps SQLite's own
// header out of everything that includes this (only opaque handles here).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/PreferenceEntry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sf {

class SqlitePreferenceFile {
public:
    enum class OpenStatus {
        Ok,
        Corrupt,      // the file itself is bad: not a database, foreign schema, damaged pages
        Unavailable,  // the file may be fine but cannot be used now: locked, read-only, I/O
    };
    struct OpenResult {
        std::unique_ptr<SqlitePreferenceFile> file;  // set when status is Ok
        OpenStatus status = OpenStatus::Unavailable;
        std::string reason;                   // one line, empty when Ok
        std::vector<PreferenceEntry> entries; // the stored preferences, when Ok
    };

    // Opens or creates the save at `path` (its folder must exist) and reads every entry.
    static OpenResult open(const std::string& path);

    ~SqlitePreferenceFile();
    SqlitePreferenceFile(const SqlitePreferenceFile&) = delete;
    SqlitePreferenceFile& operator=(const SqlitePreferenceFile&) = delete;

    // Insert or replace one entry, committed before returning. False on failure, with the
    // reason in lastError().
    bool writeInt(std::string_view key, int32_t value) noexcept;
    bool writeFloat(std::string_view key, float value) noexcept;
    const std::string& lastError() const { return lastError_; }

    // One transaction around several writes: they reach the file together or not at all,
    // even if the process dies between them. False on failure (reason in lastError()); a
    // failed commit rolls the group back.
    bool begin() noexcept;
    bool commit() noexcept;
    // Drops an open transaction's writes.
    void rollback() noexcept;

private:
    SqlitePreferenceFile(sqlite3* db, sqlite3_stmt* setInt, sqlite3_stmt* setFloat);
    bool step(sqlite3_stmt* stmt) noexcept;
    bool keyTooLong() noexcept;
    bool exec(const char* sql) noexcept;

    sqlite3* db_;
    sqlite3_stmt* setInt_;
    sqlite3_stmt* setFloat_;
    std::string lastError_;
};

}  // namespace sf
