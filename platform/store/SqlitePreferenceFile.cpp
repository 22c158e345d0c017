#include "platform/store/SqlitePreferenceFile.h"

#include <sqlite3.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <limits>

// Save file format
//   One table, one row per preference:
//     CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)
//       WITHOUT ROWID
//   type 0 = int (value INTEGER, int32 range), 1 = float (value REAL; NULL is NaN, because
//   SQLite stores a bound NaN as NULL). Keys are stored byte for byte, compared bytewise.
//   PRAGMA user_version = 1 marks the format; anything else is treated as a foreign file.
//   WITHOUT ROWID keeps rows in the primary-key b-tree itself, so a set touches one b-tree
//   (one WAL frame in the common case) instead of a table plus its key index.
//
// Durability
//   journal_mode=WAL, synchronous=NORMAL, one autocommit transaction per set. A commit has
//   been handed to the kernel (write() into the WAL file) before sqlite3_step returns, so a
//   crash or kill -9 of the game at any moment loses nothing that returned: the kernel still
//   owns those pages and the next open replays the WAL. What NORMAL does not cover is power
//   loss or a kernel crash: commits since the last checkpoint's fsync may be rolled back (the
//   file stays consistent, never corrupt). synchronous=FULL would fsync every commit and cost
//   milliseconds per set on a real disk.
//
// Locking
//   locking_mode=EXCLUSIVE: the game holds the save for as long as it runs. That halves the
//   cost of a set (no lock or shared-memory system calls per transaction, no -shm file) and
//   makes a second game on the same save fall back to memory instead of both writing to it.
//   The price: other processes cannot read the save while the game runs (use the in-game
//   inspector, or copy the file after quitting). The kernel drops the lock when the process
//   dies, however it dies.

namespace sf {

namespace {

constexpr int kFormatVersion = 1;
// How long opening waits for a save held by another process before giving up, in
// milliseconds: long enough for a game that is just quitting to finish closing it.
constexpr int kBusyTimeoutMs = 500;

// Small pages: a set rewrites one page, so 1 KiB frames keep each write-ahead log append
// small. Only takes effect when the file is created.
constexpr const char* kPageSizeSql = "PRAGMA page_size=1024";
// A checkpoint (copying the log into the file, with two fsyncs) every 4000 frames keeps the
// log under ~4 MiB, the same as SQLite's default of 1000 4 KiB pages, with a quarter of the
// fsyncs. Together with the page size this halves the wall time of a set on a real disk.
constexpr const char* kWalSettingsSql = "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=4000";

using OpenStatus = SqlitePreferenceFile::OpenStatus;

// Only what may pass leaves the file where it is: another copy holding it, permissions, the
// disk or memory. Every other failure while reading an existing file ("file is not a
// database", "unsupported file format", a malformed schema, ...) means the file is damaged.
OpenStatus classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_AUTH:
    case SQLITE_INTERRUPT:
        return OpenStatus::Unavailable;
    default:
        return OpenStatus::Corrupt;
    }
}

// One printable line: SQLite's messages may quote names read from a damaged file, so every
// byte outside printable ASCII is shown escaped, and the text is cut at 200 bytes.
std::string oneLine(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (out.size() >= 200) {
            out += "...";
            break;
        }
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// The one table of a save, as SQLite keeps its text in the schema.
constexpr const char* kCreateTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

// A stored REAL as a float; beyond the float range it becomes the infinity of its sign (as
// the hardware would round it), never an undefined conversion.
float toFloat(double d) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// Owns a statement for the duration of one open step.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// The opening sequence, written as steps that stop at the first failure.
class Opener {
public:
    explicit Opener(sqlite3* db) : db_(db) {}

    bool failed() const { return status_ != OpenStatus::Ok; }
    OpenStatus status() const { return status_; }
    const std::string& reason() const { return reason_; }

    bool fail(OpenStatus status, std::string reason) {
        if (!failed()) {
            status_ = status;
            reason_ = oneLine(std::move(reason));
        }
        return false;
    }
    bool sqlFail(int rc, const char* what) {
        return fail(classify(rc), std::string(what) + ": " + sqlite3_errmsg(db_));
    }

    bool exec(const char* sql, const char* what) {
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || sqlFail(rc, what);
    }
    bool prepare(const char* sql, Statement& s, const char* what) {
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s.stmt, nullptr);
        return rc == SQLITE_OK || sqlFail(rc, what);
    }
    // Runs a single-value query; `out` gets column 0 of the first row.
    bool queryInt(const char* sql, int64_t& out, const char* what) {
        Statement s;
        if (!prepare(sql, s, what)) return false;
        int rc = sqlite3_step(s.stmt);
        if (rc != SQLITE_ROW) return sqlFail(rc, what);
        out = sqlite3_column_int64(s.stmt, 0);
        return true;
    }
    bool queryText(const char* sql, std::string& out, const char* what) {
        Statement s;
        if (!prepare(sql, s, what)) return false;
        int rc = sqlite3_step(s.stmt);
        if (rc != SQLITE_ROW) return sqlFail(rc, what);
        const unsigned char* text = sqlite3_column_text(s.stmt, 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
        return true;
    }

    // A new file is set up as a save; an existing file is only read until it has proven to be
    // one (schema, integrity, every row), because switching its journal mode would rewrite a
    // foreign file before it is moved aside.
    bool setUpOrCheck(std::vector<PreferenceEntry>& entries) {
        bool empty = false;
        // The first read of the file: a file that is not a database fails here (NOTADB).
        if (!isEmpty(empty)) return false;
        if (empty && !(exec(kPageSizeSql, "setting the page size") && useWal() && createTableIfStillEmpty()))
            return false;
        return checkSchema() && checkIntegrity() && load(entries) && useWal() && checkWritable();
    }

    // A save whose header marks it as written by a newer format opens and reads, but every
    // write fails: found here by one write that is rolled back, so a play is never lost at quit.
    bool checkWritable() {
        // Rewriting the format version (the same value) inside a transaction that is rolled
        // back touches the header page without changing the file.
        const std::string probe = "BEGIN IMMEDIATE; PRAGMA user_version=" + std::to_string(kFormatVersion);
        int rc = sqlite3_exec(db_, probe.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return exec("ROLLBACK", "releasing the write lock");
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if ((rc & 0xff) == SQLITE_READONLY && writableByPermissions_)
            return fail(OpenStatus::Corrupt, std::string("cannot be written: ") + sqlite3_errmsg(db_));
        return sqlFail(rc, "taking the write lock");
    }
    bool writableByPermissions_ = true;

    bool useWal() {
        std::string mode;
        if (!queryText("PRAGMA journal_mode=WAL", mode, "switching to a write-ahead log")) return false;
        if (mode != "wal") return fail(OpenStatus::Unavailable, "cannot use a write-ahead log (journal mode " + mode + ")");
        return exec(kWalSettingsSql, "setting up the write-ahead log");
    }

    // The write lock is only taken for a brand-new file, so opening an existing save never
    // waits for a writer. Under the lock the check is repeated: two processes opening the same
    // new file cannot both create the table.
    bool createTableIfStillEmpty() {
        if (!exec("BEGIN IMMEDIATE", "locking the new file")) return false;
        bool empty = false;
        bool ok = isEmpty(empty);
        if (ok && empty) {
            const std::string sql = std::string(kCreateTableSql) + ";PRAGMA user_version=" + std::to_string(kFormatVersion);
            ok = exec(sql.c_str(), "creating the preference table");
        }
        if (ok) return exec("COMMIT", "committing the new table");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    bool isEmpty(bool& empty) {
        int64_t objects = 0, version = 0;
        if (!queryInt("SELECT count(*) FROM sqlite_schema", objects, "reading the schema") ||
            !queryInt("PRAGMA user_version", version, "reading the format version"))
            return false;
        empty = objects == 0 && version == 0;
        return true;
    }

    bool checkSchema() {
        int64_t version = 0;
        if (!queryInt("PRAGMA user_version", version, "reading the format version")) return false;
        if (version != kFormatVersion)
            return fail(OpenStatus::Corrupt, "not a preference save (format version " + std::to_string(version) + ")");
        Statement s;
        if (!prepare("SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid", s, "reading the schema"))
            return false;
        static const char* const kColumns[3][2] = {{"key", "TEXT"}, {"type", "INTEGER"}, {"value", ""}};
        int count = 0;
        int rc;
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1));
            bool pk = sqlite3_column_int(s.stmt, 2) != 0;
            bool match = count < 3 && name && type && sqlite3_stricmp(name, kColumns[count][0]) == 0 &&
                         sqlite3_stricmp(type, kColumns[count][1]) == 0 && pk == (count == 0);
            if (!match) return fail(OpenStatus::Corrupt, "not a preference save (unexpected table layout)");
            ++count;
        }
        if (rc != SQLITE_DONE) return sqlFail(rc, "reading the schema");
        if (count != 3) return fail(OpenStatus::Corrupt, "not a preference save (no preference table)");
        return checkSchemaObjects();
    }

    // The table exactly as created, and nothing else: a trigger, view, index or second table
    // (which could delete or rewrite rows behind every write) makes the file no save.
    bool checkSchemaObjects() {
        Statement s;
        if (!prepare("SELECT type, name, sql FROM sqlite_schema", s, "reading the schema")) return false;
        int rc;
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            auto text = [&](int col) {
                const unsigned char* t = sqlite3_column_text(s.stmt, col);
                return std::string(t ? reinterpret_cast<const char*>(t) : "");
            };
            const std::string type = text(0), name = text(1), sql = text(2);
            const bool table = type == "table" && name == "prefs" && sql == kCreateTableSql;
            const bool keyIndex = type == "index" && name.rfind("sqlite_autoindex_prefs_", 0) == 0 &&
                                  sqlite3_column_type(s.stmt, 2) == SQLITE_NULL;
            if (!table && !keyIndex)
                return fail(OpenStatus::Corrupt, "not a preference save (unexpected " + type + " \"" + name + "\")");
        }
        return rc == SQLITE_DONE || sqlFail(rc, "reading the schema");
    }

    bool checkIntegrity() {
        std::string result;
        if (!queryText("PRAGMA integrity_check(1)", result, "checking integrity")) return false;
        return result == "ok" || fail(OpenStatus::Corrupt, "integrity check failed: " + result);
    }

    bool load(std::vector<PreferenceEntry>& entries) {
        Statement s;
        if (!prepare("SELECT key, type, value FROM prefs", s, "reading preferences")) return false;
        int rc;
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            PreferenceEntry e;
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
            int keyBytes = sqlite3_column_bytes(s.stmt, 0);
            if (key) e.key.assign(key, static_cast<size_t>(keyBytes));
            int64_t type = sqlite3_column_int64(s.stmt, 1);
            int valueType = sqlite3_column_type(s.stmt, 2);
            if (type == static_cast<int64_t>(PreferenceType::Int)) {
                int64_t v = sqlite3_column_int64(s.stmt, 2);
                if (valueType != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX)
                    return fail(OpenStatus::Corrupt, "bad integer value in the preference table");
                e.type = PreferenceType::Int;
                e.intValue = static_cast<int32_t>(v);
            } else if (type == static_cast<int64_t>(PreferenceType::Float)) {
                e.type = PreferenceType::Float;
                if (valueType == SQLITE_NULL)
                    e.floatValue = std::numeric_limits<float>::quiet_NaN();
                else if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)
                    e.floatValue = toFloat(sqlite3_column_double(s.stmt, 2));
                else
                    return fail(OpenStatus::Corrupt, "bad float value in the preference table");
            } else {
                return fail(OpenStatus::Corrupt, "unknown value type in the preference table");
            }
            entries.push_back(std::move(e));
        }
        return rc == SQLITE_DONE || sqlFail(rc, "reading preferences");
    }

private:
    sqlite3* db_;
    OpenStatus status_ = OpenStatus::Ok;
    std::string reason_;
};

// Empty keys must still bind as text: a null pointer would bind SQL NULL.
void bindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

}  // namespace

SqlitePreferenceFile::OpenResult SqlitePreferenceFile::open(const std::string& path) {
    OpenResult result;
    // Reading a save in WAL mode creates its -wal and -shm files; a save that is then left
    // untouched (damaged, or not usable now) must not gain them.
    std::error_code ec;
    const bool hadWal = std::filesystem::exists(std::filesystem::symlink_status(path + "-wal", ec));
    const bool hadShm = std::filesystem::exists(std::filesystem::symlink_status(path + "-shm", ec));
    auto dropNewSideFiles = [&] {
        std::error_code e2;
        if (!hadWal && std::filesystem::file_size(path + "-wal", e2) == 0 && !e2) std::filesystem::remove(path + "-wal", e2);
        if (!hadShm) std::filesystem::remove(path + "-shm", e2);
    };
    sqlite3* db = nullptr;
    // NOMUTEX: the store is single-threaded, so skip SQLite's per-call connection mutex.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        result.status = classify(rc);
        result.reason = oneLine(std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return result;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has proven to be a save, closing must not checkpoint (write) a WAL that
    // belongs to someone else's database into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Opener op(db);
    op.writableByPermissions_ = ::access(path.c_str(), W_OK) == 0;
    Statement setInt, setFloat;
    if (sqlite3_db_readonly(db, "main") == 1) {
        op.fail(OpenStatus::Unavailable, "the file is read-only");
    } else if (op.exec("PRAGMA locking_mode=EXCLUSIVE", "setting the locking mode") &&
               op.setUpOrCheck(result.entries)) {
        // One statement per operation, prepared once; upsert keeps the row in place.
        op.prepare("INSERT INTO prefs(key, type, value) VALUES(?1, 0, ?2) "
                   "ON CONFLICT(key) DO UPDATE SET type = 0, value = excluded.value",
                   setInt, "preparing statements");
        op.prepare("INSERT INTO prefs(key, type, value) VALUES(?1, 1, ?2) "
                   "ON CONFLICT(key) DO UPDATE SET type = 1, value = excluded.value",
                   setFloat, "preparing statements");
    }
    if (op.failed()) {
        result.status = op.status();
        result.reason = op.reason();
        result.entries.clear();
        sqlite3_finalize(setInt.stmt);
        sqlite3_finalize(setFloat.stmt);
        setInt.stmt = setFloat.stmt = nullptr;
        sqlite3_close(db);
        dropNewSideFiles();
        return result;
    }
    // Our own save: closing may now fold the WAL back into the main file and remove it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    result.status = OpenStatus::Ok;
    result.file.reset(new SqlitePreferenceFile(db, setInt.stmt, setFloat.stmt));
    setInt.stmt = setFloat.stmt = nullptr;
    return result;
}

SqlitePreferenceFile::SqlitePreferenceFile(sqlite3* db, sqlite3_stmt* setInt, sqlite3_stmt* setFloat)
    : db_(db), setInt_(setInt), setFloat_(setFloat) {}

SqlitePreferenceFile::~SqlitePreferenceFile() {
    sqlite3_finalize(setInt_);
    sqlite3_finalize(setFloat_);
    // Closing the last connection checkpoints the WAL into the main file and removes it.
    sqlite3_close(db_);
}

bool SqlitePreferenceFile::writeInt(std::string_view key, int32_t value) noexcept {
    if (key.size() > static_cast<size_t>(INT_MAX)) return keyTooLong();
    bindKey(setInt_, key);
    sqlite3_bind_int(setInt_, 2, value);
    return step(setInt_);
}

bool SqlitePreferenceFile::writeFloat(std::string_view key, float value) noexcept {
    if (key.size() > static_cast<size_t>(INT_MAX)) return keyTooLong();
    bindKey(setFloat_, key);
    if (std::isnan(value))
        sqlite3_bind_null(setFloat_, 2);
    else
        sqlite3_bind_double(setFloat_, 2, static_cast<double>(value));
    return step(setFloat_);
}

bool SqlitePreferenceFile::exec(const char* sql) noexcept {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        try {
            lastError_ = oneLine(err ? err : sqlite3_errmsg(db_));
        } catch (...) {
        }
    }
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

bool SqlitePreferenceFile::begin() noexcept { return exec("BEGIN IMMEDIATE"); }

bool SqlitePreferenceFile::commit() noexcept {
    if (exec("COMMIT")) return true;
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return false;
}

void SqlitePreferenceFile::rollback() noexcept {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
}

bool SqlitePreferenceFile::keyTooLong() noexcept {
    try {
        lastError_ = "key longer than SQLite accepts";
    } catch (...) {
    }
    return false;
}

bool SqlitePreferenceFile::step(sqlite3_stmt* stmt) noexcept {
    int rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_DONE;
    if (!ok) {
        try {
            lastError_ = oneLine(sqlite3_errmsg(db_));
            // The OS reason tells a full disk from a vanished folder.
            if (int err = sqlite3_system_errno(db_); err != 0) lastError_ += std::string(" (") + std::strerror(err) + ")";
        } catch (...) {
        }
    }
    sqlite3_reset(stmt);
    // The key was bound without a copy; drop it so the statement never holds a dangling pointer.
    sqlite3_clear_bindings(stmt);
    return ok;
}

}  // namespace sf
