// What opening does with saves it cannot use: bad files are moved aside (never deleted) and
// replaced by a fresh save; files that are fine but unavailable are left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/store/PreferenceStore.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace sf {
namespace {

void makeValidSave(const std::string& path, int keys) {
    std::string message;
    auto s = PreferenceStore::openFile(path, &message);
    ASSERT_TRUE(s->isPersistent()) << message;
    for (int i = 0; i < keys; ++i) s->setInt("key number " + std::to_string(i) + std::string(80, '.'), i);
}

// A raw SQLite connection, for building foreign files and holding locks.
class RawDb {
public:
    explicit RawDb(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
    ~RawDb() { sqlite3_close(db_); }
    // Leave the write-ahead log next to the file on close instead of merging it.
    void keepWalOnClose() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    }

private:
    sqlite3* db_ = nullptr;
};

// The page size recorded in an SQLite file header (big-endian at offset 16).
size_t pageSize(const std::string& file) {
    auto b = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(file.at(i))); };
    return b(16) << 8 | b(17);
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    return bytes;
}

void overwrite(const std::string& path, size_t at, const std::string& bytes) {
    makeValidSave(path, 30);
    std::string b = test::readBytes(path);
    b.replace(at, bytes.size(), bytes);
    test::writeBytes(path, b);
}
void invertByte(const std::string& path, size_t at) {
    makeValidSave(path, 30);
    std::string b = test::readBytes(path);
    b[at] = static_cast<char>(~b[at]);
    test::writeBytes(path, b);
}

bool isSideFile(const std::string& name) {
    auto endsWith = [&](const char* s) {
        std::string suffix(s);
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return endsWith("-wal") || endsWith("-shm");
}

std::vector<std::string> movedSaves(const test::TempDir& dir) {
    std::vector<std::string> out;
    for (const std::string& name : test::filesStartingWith(dir.path(), "prefs.db.corrupt-"))
        if (!isSideFile(name)) out.push_back(dir.file(name));
    return out;
}

// Opens `path` expecting a fresh empty save after a bad file was moved aside; checks the new
// save works across a reopen. Returns the message.
std::string openExpectingFreshSave(const std::string& path) {
    std::string message;
    {
        auto s = PreferenceStore::openFile(path, &message);
        EXPECT_TRUE(s->isPersistent()) << message;
        EXPECT_TRUE(s->entries().empty());
        s->setInt("fresh", 42);
        s->setFloat("fresh float", 1.5f);
    }
    std::string again = "unset";
    auto s = PreferenceStore::openFile(path, &again);
    EXPECT_EQ(again, "");
    EXPECT_EQ(s->getInt("fresh"), 42);
    EXPECT_EQ(s->getFloat("fresh float"), 1.5f);
    return message;
}

struct BadSave {
    const char* name;
    std::function<void(const std::string& path)> make;
};

TEST(SaveFileRecovery, BadFileIsMovedAsideAndAFreshSaveStarts) {
    const std::vector<BadSave> cases = {
        {"garbage bytes", [](const std::string& p) { test::writeBytes(p, randomBytes(8192, 7)); }},
        {"short text file", [](const std::string& p) { test::writeBytes(p, "money=1200\n"); }},
        {"SQLite header then garbage",
         [](const std::string& p) { test::writeBytes(p, std::string("SQLite format 3\0", 16) + randomBytes(4080, 8)); }},
        {"damaged b-tree page",
         [](const std::string& p) {
             makeValidSave(p, 300);
             std::string bytes = test::readBytes(p);
             const size_t page = pageSize(bytes);
             ASSERT_GT(bytes.size(), 3 * page);
             bytes.replace(page, page, std::string(page, '\xA5'));  // page 2
             test::writeBytes(p, bytes);
         }},
        {"truncated save",
         [](const std::string& p) {
             makeValidSave(p, 300);
             std::string bytes = test::readBytes(p);
             const size_t page = pageSize(bytes);
             ASSERT_GT(bytes.size(), 3 * page);
             test::writeBytes(p, bytes.substr(0, 2 * page));
         }},
        {"database of something else",
         [](const std::string& p) {
             RawDb db(p);
             db.exec("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('pat', 10)");
         }},
        {"database of something else, changes still in its WAL",
         [](const std::string& p) {
             RawDb db(p);
             db.keepWalOnClose();
             db.exec("PRAGMA journal_mode=WAL; CREATE TABLE scores(name TEXT); INSERT INTO scores VALUES('pat')");
         }},
        {"prefs table with another layout",
         [](const std::string& p) {
             RawDb db(p);
             db.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); PRAGMA user_version=1");
         }},
        {"newer format version",
         [](const std::string& p) {
             makeValidSave(p, 3);
             RawDb(p).exec("PRAGMA user_version=2");
         }},
        {"row with an unknown type",
         [](const std::string& p) {
             makeValidSave(p, 3);
             RawDb(p).exec("INSERT INTO prefs VALUES('odd', 9, 1)");
         }},
        {"int row out of int32 range",
         [](const std::string& p) {
             makeValidSave(p, 3);
             RawDb(p).exec("INSERT INTO prefs VALUES('big', 0, 5000000000)");
         }},
        {"float row holding text",
         [](const std::string& p) {
             makeValidSave(p, 3);
             RawDb(p).exec("INSERT INTO prefs VALUES('text', 1, 'abc')");
         }},
        // Header damage: the schema format byte ("unsupported file format"), the write
        // version byte (the file opens and reads but refuses every write), random bytes.
        {"schema format byte inverted", [](const std::string& p) { invertByte(p, 47); }},
        {"write version byte inverted", [](const std::string& p) { invertByte(p, 18); }},
        {"random header bytes 16-80", [](const std::string& p) { overwrite(p, 16, randomBytes(64, 11)); }},
        {"random header bytes 28-92", [](const std::string& p) { overwrite(p, 28, randomBytes(64, 12)); }},
        {"random header bytes 36-100", [](const std::string& p) { overwrite(p, 36, randomBytes(64, 13)); }},
        // A trigger that deletes what every write puts in: the table is right, the schema is not.
        {"table with a trigger",
         [](const std::string& p) {
             makeValidSave(p, 3);
             RawDb(p).exec("CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END");
         }},
        {"table with a second table beside it",
         [](const std::string& p) {
             makeValidSave(p, 3);
             RawDb(p).exec("CREATE TABLE extra(x)");
         }},
        {"names with raw bytes in the schema",
         [](const std::string& p) {
             makeValidSave(p, 3);
             RawDb(p).exec("CREATE VIEW \"v\x1b[31m\xff\" AS SELECT 1");
         }},
    };
    for (const BadSave& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.file("prefs.db");
        c.make(path);
        if (testing::Test::HasFatalFailure()) return;
        const std::string original = test::readBytes(path);
        const bool hadWal = std::filesystem::exists(path + "-wal");
        const bool hadShm = std::filesystem::exists(path + "-shm");
        const std::string originalWal = hadWal ? test::readBytes(path + "-wal") : "";

        const std::string message = openExpectingFreshSave(path);

        const std::vector<std::string> moved = movedSaves(dir);
        ASSERT_EQ(moved.size(), 1u);
        // Opening must not have written to the bad file or its log before moving them.
        EXPECT_TRUE(test::readBytes(moved[0]) == original) << "moved file must keep its bytes";
        // Nor added a log or shared-memory file of its own.
        EXPECT_EQ(std::filesystem::exists(moved[0] + "-wal"), hadWal);
        if (hadWal) {
            EXPECT_TRUE(test::readBytes(moved[0] + "-wal") == originalWal);
        }
        EXPECT_EQ(std::filesystem::exists(moved[0] + "-shm"), hadShm);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find("moved it to " + moved[0]), std::string::npos) << message;
        // One printable line, whatever bytes the damaged file holds.
        for (char ch : message) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << message;
    }
}

TEST(SaveFileRecovery, SideFilesMoveWithTheBadSave) {
    test::TempDir dir;
    const std::string path = dir.file("prefs.db");
    const std::string main = randomBytes(4096, 1), wal = randomBytes(5000, 2), shm = randomBytes(32768, 3);
    test::writeBytes(path, main);
    test::writeBytes(path + "-wal", wal);
    test::writeBytes(path + "-shm", shm);

    openExpectingFreshSave(path);

    const std::vector<std::string> moved = movedSaves(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(test::readBytes(moved[0]) == main);
    EXPECT_TRUE(test::readBytes(moved[0] + "-wal") == wal);
    // The -shm is only an index SQLite rebuilds from the WAL on any open, so its bytes may
    // change; it must still travel with the other two.
    EXPECT_TRUE(std::filesystem::exists(moved[0] + "-shm"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm") && test::readBytes(path + "-shm") == shm);
}

TEST(SaveFileRecovery, RepeatedCorruptionNeverOverwritesAnEarlierMovedFile) {
    test::TempDir dir;
    const std::string path = dir.file("prefs.db");
    // Usually all three happen within the same second, so they share a timestamp.
    const std::vector<std::string> contents = {randomBytes(4096, 11), randomBytes(4096, 12), randomBytes(4096, 13)};
    for (const std::string& bytes : contents) {
        test::writeBytes(path, bytes);
        std::string message;
        auto s = PreferenceStore::openFile(path, &message);
        EXPECT_TRUE(s->isPersistent()) << message;
    }
    std::vector<std::string> kept;
    for (const std::string& m : movedSaves(dir)) kept.push_back(test::readBytes(m));
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = contents;
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(kept == expected);
}

TEST(SaveFileRecovery, UncreatableFolderFallsBackToMemory) {
    test::TempDir dir;
    test::writeBytes(dir.file("blocker"), "a file where the save folder should be");
    std::string message;
    auto s = PreferenceStore::openFile(dir.file("blocker/shopfloor/prefs.db"), &message);
    EXPECT_FALSE(s->isPersistent());
    EXPECT_NE(message.find("will not be saved"), std::string::npos) << message;
    s->setInt("day", 3);
    EXPECT_EQ(s->getInt("day"), 3);
    EXPECT_EQ(test::readBytes(dir.file("blocker")), "a file where the save folder should be");
}

// A save that is fine but closed to writing by its permissions is left as it is, gains no
// side files, and the player is told that this play is not saved.
TEST(SaveFileRecovery, ReadOnlySaveIsLeftUntouchedAndThePlayerIsTold) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    test::TempDir dir;
    const std::string path = dir.file("prefs.db");
    makeValidSave(path, 3);
    const std::string original = test::readBytes(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    std::string message;
    auto s = PreferenceStore::openFile(path, &message);
    EXPECT_FALSE(s->isPersistent());
    EXPECT_NE(message.find("left untouched"), std::string::npos) << message;
    EXPECT_FALSE(s->problem().empty());
    s.reset();
    EXPECT_TRUE(movedSaves(dir).empty());
    EXPECT_TRUE(test::readBytes(path) == original);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
}

TEST(SaveFileRecovery, SecondGameOnTheSameSaveRunsInMemoryAndLeavesItAlone) {
    test::TempDir dir;
    const std::string path = dir.file("prefs.db");
    std::string message;
    auto first = PreferenceStore::openFile(path, &message);
    ASSERT_TRUE(first->isPersistent()) << message;
    first->setInt("day", 9);

    auto second = PreferenceStore::openFile(path, &message);
    EXPECT_FALSE(second->isPersistent());
    EXPECT_NE(message.find("left untouched"), std::string::npos) << message;
    EXPECT_TRUE(movedSaves(dir).empty());
    // The player is told (the window shows this line); the first game has nothing to tell.
    EXPECT_FALSE(second->problem().empty());
    EXPECT_TRUE(first->problem().empty());
    second->setInt("day", 100);  // in memory only
    first->setInt("cash", 5);    // the first game keeps saving
    first.reset();
    second.reset();

    auto again = PreferenceStore::openFile(path, &message);
    EXPECT_EQ(message, "");
    EXPECT_EQ(again->getInt("day"), 9);
    EXPECT_EQ(again->getInt("cash"), 5);
}

// Makes file writes beyond the current size of `file` fail (EFBIG), like a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(const std::string& file) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // report EFBIG instead of killing the process
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(file));
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(SaveFileRecovery, FailedWriteIsReportedOnceAndTheGameKeepsItsValue) {
    for (auto writes : {PreferenceStore::Writes::Immediate, PreferenceStore::Writes::Behind}) {
        const bool behind = writes == PreferenceStore::Writes::Behind;
        SCOPED_TRACE(behind ? "written behind" : "written at once");
        test::TempDir dir;
        const std::string path = dir.file("prefs.db");
        std::string message;
        auto s = PreferenceStore::openFile(path, &message, writes);
        ASSERT_TRUE(s->isPersistent()) << message;
        s->setInt("day", 1);  // each set appends to the write-ahead log
        ASSERT_TRUE(s->flush());
        {
            FileSizeLimit full(path + "-wal");
            testing::internal::CaptureStderr();
            s->setInt("day", 2);
            s->setFloat("cash", 5.0f);
            EXPECT_FALSE(s->flush());
            std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_NE(log.find(path), std::string::npos) << log;
            EXPECT_EQ(s->getInt("day"), 2);
            EXPECT_EQ(s->getFloat("cash"), 5.0f);
            EXPECT_FALSE(s->problem().empty());
        }
        // The file still holds day=1, so setting 2 again must be written, not skipped.
        s->setInt("day", 2);
        s.reset();
        s = PreferenceStore::openFile(path, &message);
        EXPECT_EQ(message, "");
        EXPECT_EQ(s->getInt("day"), 2);
    }
}

}  // namespace
}  // namespace sf
