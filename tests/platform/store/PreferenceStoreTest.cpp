// Behaviour every store must have, run on the in-memory store, on a file store, and on a file
// store that is closed and reopened between writing and reading (so the file format itself
// must carry the behaviour), each file store written at once and written behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/PreferenceStore.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace sf {
namespace {

// The variant chosen here drives the parameterised tests below. SetUp opens the matching store,
// the test writes through store_, and reopenIfFileVariant closes and reopens the file for the two
// Reopened variants before the test reads back. Expected results are whole entries or bit
// patterns, so a right value stored under the wrong type still fails. The plain tests after the
// suite open their own stores to check several sessions on one file, the in-memory store's empty
// path and the choice of default path from the environment.
enum class Backend { Memory, File, FileReopened, FileBehind, FileBehindReopened };

const char* backendName(Backend b) {
    switch (b) {
    case Backend::Memory: return "Memory";
    case Backend::File: return "File";
    case Backend::FileReopened: return "FileReopened";
    case Backend::FileBehind: return "FileBehind";
    case Backend::FileBehindReopened: return "FileBehindReopened";
    }
    // Reached only when no case matches. GoogleTest accepts just letters, digits and underscores
    // in the names paramName returns, so a new variant needs its own case here.
    return "?";
}
bool writesBehind(Backend b) { return b == Backend::FileBehind || b == Backend::FileBehindReopened; }
std::string paramName(const testing::TestParamInfo<Backend>& info) { return backendName(info.param); }
// GoogleTest finds this through the namespace of Backend, so it has to stay beside the enum for
// failures to print a name.
void PrintTo(Backend b, std::ostream* os) { *os << backendName(b); }

class StoreBehaviour : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Memory) {
            store_ = PreferenceStore::inMemory();
        } else {
            std::string message;
            store_ = PreferenceStore::openFile(dir_.file("prefs.db"), &message, writes());
            // openFile can hand back a store that works only in memory, and the file variants
            // would then pass without touching a file. A fatal failure in SetUp also keeps the
            // test body from running.
            ASSERT_TRUE(store_->isPersistent()) << message;
            EXPECT_EQ(message, "");
        }
    }
    PreferenceStore::Writes writes() const {
        return writesBehind(GetParam()) ? PreferenceStore::Writes::Behind : PreferenceStore::Writes::Immediate;
    }
    // Call between writing and checking: a no-op unless the variant reads back from disk.
    void reopenIfFileVariant() {
        if (GetParam() != Backend::FileReopened && GetParam() != Backend::FileBehindReopened) return;
        // The old store must be closed before the file is opened again. Assigning directly would
        // run openFile while the old store still held the save, and the second store would not be
        // persistent. No flush comes first, so for FileBehindReopened closing alone has to bring
        // the queued writes to disk.
        store_.reset();
        // Starts non-empty so that the check for "" proves openFile cleared it.
        std::string message = "unset";
        store_ = PreferenceStore::openFile(dir_.file("prefs.db"), &message, writes());
        ASSERT_TRUE(store_->isPersistent()) << message;
        EXPECT_EQ(message, "");
    }

    // Declared before store_ because members are destroyed in reverse order: the store closes
    // first, then the directory object goes.
    test::TempDir dir_;
    std::unique_ptr<PreferenceStore> store_;
};

// Needed because == finds NaN unequal to itself and 0.0f equal to -0.0f; the NaN and negative zero
// cases depend on telling these apart.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Only the field that matches type is written to the store; the other stays zero.
struct Write {
    PreferenceType type;
    int32_t i = 0;
    float f = 0.0f;
};
Write I(int32_t v) { return {PreferenceType::Int, v, 0.0f}; }
Write F(float v) { return {PreferenceType::Float, 0, v}; }

// One sequence of writes and what every read must then give. A getter of the other type is
// expected to return zero, so {I(7), F(1.25f)} wants getInt 0 and getFloat 1.25.
struct TypeCase {
    const char* name;
    std::vector<Write> writes;  // to key "k", in order; empty means never written
    bool has;
    int32_t getInt;
    float getFloat;  // compared bit for bit
};

TEST_P(StoreBehaviour, EntryKeepsTheTypeItWasLastWrittenWith) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<TypeCase> cases = {
        {"missing key", {}, false, 0, 0.0f},
        {"int reads 0.0 as float", {I(7)}, true, 7, 0.0f},
        {"float reads 0 as int", {F(2.5f)}, true, 0, 2.5f},
        {"int zero is still present", {I(0)}, true, 0, 0.0f},
        {"float replaces int", {I(7), F(1.25f)}, true, 0, 1.25f},
        {"int replaces float", {F(1.25f), I(-3)}, true, -3, 0.0f},
        {"same value, other type: int 0 then float 0", {I(0), F(0.0f)}, true, 0, 0.0f},
        {"same value, other type: float 0 then int 0", {F(0.0f), I(0)}, true, 0, 0.0f},
        {"int then float then int", {I(1), F(2.0f), I(3)}, true, 3, 0.0f},
        {"int max", {I(INT32_MAX)}, true, INT32_MAX, 0.0f},
        {"int min", {I(INT32_MIN)}, true, INT32_MIN, 0.0f},
        {"float not exact in decimal", {F(0.1f)}, true, 0, 0.1f},
        {"float large negative", {F(-3.0e38f)}, true, 0, -3.0e38f},
        {"float smallest subnormal", {F(1.0e-45f)}, true, 0, 1.0e-45f},
        {"float infinity", {F(-inf)}, true, 0, -inf},
        {"float NaN", {F(nan)}, true, 0, nan},
        {"float negative zero", {F(0.0f), F(-0.0f)}, true, 0, -0.0f},
        {"int overwritten by int", {I(5), I(6)}, true, 6, 0.0f},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const TypeCase& tc = cases[c];
        // Each case gets its own key so the cases share one open/reopen.
        const std::string key = "k" + std::to_string(c);
        for (const Write& w : tc.writes) {
            if (w.type == PreferenceType::Int)
                store_->setInt(key, w.i);
            else
                store_->setFloat(key, w.f);
        }
    }
    reopenIfFileVariant();
    for (size_t c = 0; c < cases.size(); ++c) {
        const TypeCase& tc = cases[c];
        const std::string key = "k" + std::to_string(c);
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(store_->hasKey(key), tc.has);
        EXPECT_EQ(store_->getInt(key), tc.getInt);
        float f = store_->getFloat(key);
        EXPECT_TRUE(sameBits(f, tc.getFloat)) << "got " << f << ", want " << tc.getFloat;
    }
    // entries() reports the same types and values.
    size_t written = 0;
    for (const PreferenceEntry& e : store_->entries()) {
        // Turns the key back into its case index: "k12" gives 12. This works because the write
        // loop named the keys by position.
        size_t c = std::stoul(e.key.substr(1));
        ASSERT_LT(c, cases.size());
        const TypeCase& tc = cases[c];
        SCOPED_TRACE(tc.name);
        ASSERT_FALSE(tc.writes.empty());
        EXPECT_EQ(e.type, tc.writes.back().type);
        // The field the entry's type does not use must be zero, which is also what the getter of
        // that type returns, so one expected value serves both checks.
        EXPECT_EQ(e.intValue, tc.getInt);
        EXPECT_TRUE(sameBits(e.floatValue, tc.getFloat));
        ++written;
    }
    // The loop above checks only entries that are listed, so this count is what catches a lost
    // one: 18 cases must give 17 entries.
    EXPECT_EQ(written, cases.size() - 1);  // all but the missing key
}

TEST_P(StoreBehaviour, OddKeysAreStoredAsDataAndListedInByteOrder) {
    const std::vector<std::string> keys = {
        "",
        "'",
        "\"",
        "'; DROP TABLE prefs; --",
        "\"); DELETE FROM prefs; --",
        "a",
        std::string("a\0b", 3),  // must not collide with "a"
        "A",
        "a b\tc\nd",
        "prix \xE2\x82\xAC / gr\xC3\xB6\xC3\x9F" "e",  // UTF-8
        "\xFF\xFE not utf-8",
        "?1",
        "%s%n",
        std::string(5000, 'x'),
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        // A default string_view is the empty key with no data pointer at all.
        std::string_view key = keys[i].empty() ? std::string_view() : std::string_view(keys[i]);
        // Values run from 100 to 113, all different and none zero, so two keys that collide or a
        // key that is missing (read as 0) cannot pass.
        store_->setInt(key, static_cast<int32_t>(100 + i));
    }
    store_->setFloat("zz float", 0.5f);
    reopenIfFileVariant();

    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("key #" + std::to_string(i));
        EXPECT_TRUE(store_->hasKey(keys[i]));
        EXPECT_EQ(store_->getInt(keys[i]), static_cast<int32_t>(100 + i));
    }
    // The explicit length keeps the zero byte in the key; built from the literal alone, the view
    // would stop at "a", which does exist.
    EXPECT_FALSE(store_->hasKey(std::string_view("a\0", 2)));  // a prefix of "a\0b"
    EXPECT_FLOAT_EQ(store_->getFloat("zz float"), 0.5f);

    std::vector<std::string> expected = keys;
    expected.push_back("zz float");
    // std::string compares chars as unsigned bytes, so this gives the order the store must list
    // in, whatever the sign of char.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> listed;
    for (const PreferenceEntry& e : store_->entries()) listed.push_back(e.key);
    EXPECT_EQ(listed, expected);
    // Byte order, so a high byte sorts after every ASCII key.
    EXPECT_EQ(listed.back(), "\xFF\xFE not utf-8");
}

TEST_P(StoreBehaviour, ObserverSeesEveryWriteAfterItIsReadable) {
    std::vector<PreferenceEntry> seen;
    // The observer reads from the store while a set is still in progress, so the store must allow
    // such calls. It also refers to the local seen, so it must not run after this test ends.
    store_->setObserver([&](const PreferenceEntry& e) {
        seen.push_back(e);
        // The store already answers with the new value when the observer runs.
        if (e.type == PreferenceType::Int)
            EXPECT_EQ(store_->getInt(e.key), e.intValue);
        else
            EXPECT_EQ(store_->getFloat(e.key), e.floatValue);
    });
    store_->setInt("money", 120);
    store_->setFloat("volume", 0.75f);
    store_->setInt("money", 120);  // unchanged values are still reported
    store_->setInt("volume", 3);
    const std::vector<PreferenceEntry> expected = {
        {"money", PreferenceType::Int, 120, 0.0f},
        {"volume", PreferenceType::Float, 0, 0.75f},
        {"money", PreferenceType::Int, 120, 0.0f},
        {"volume", PreferenceType::Int, 3, 0.0f},
    };
    // The checks inside the observer prove nothing if it never runs; this proves four calls, in
    // order, with the type of each write.
    EXPECT_EQ(seen, expected);

    // A throwing observer must not break the game's set.
    store_->setObserver([](const PreferenceEntry&) { throw std::runtime_error("trace sink closed"); });
    testing::internal::CaptureStderr();
    store_->setInt("level", 4);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("trace sink closed"), std::string::npos) << log;
    EXPECT_EQ(store_->getInt("level"), 4);

    // An empty function removes the observer. The size check below then shows that neither write
    // to "level" reached the first one, so setting an observer replaces the previous one.
    store_->setObserver({});
    store_->setInt("level", 5);
    EXPECT_EQ(seen.size(), expected.size());
    reopenIfFileVariant();
    EXPECT_EQ(store_->getInt("level"), 5);
    EXPECT_EQ(store_->getInt("volume"), 3);
}

// A new Backend value must be added to this list as well, or no test runs on it.
INSTANTIATE_TEST_SUITE_P(Backends, StoreBehaviour,
                         testing::Values(Backend::Memory, Backend::File, Backend::FileReopened, Backend::FileBehind,
                                         Backend::FileBehindReopened),
                         paramName);

TEST(FileStore, KeepsValuesAcrossSeveralSessions) {
    test::TempDir dir;
    const std::string path = dir.file("save/nested/prefs.db");  // folders are created
    std::string message;
    {
        // Each block ends by destroying its store, which closes the file before the next session
        // opens it.
        auto s = PreferenceStore::openFile(path, &message);
        ASSERT_TRUE(s->isPersistent()) << message;
        EXPECT_EQ(s->path(), path);
        s->setInt("day", 1);
        s->setFloat("cash", 10.5f);
    }
    {
        auto s = PreferenceStore::openFile(path, &message);
        EXPECT_EQ(message, "");
        EXPECT_EQ(s->getInt("day"), 1);
        s->setInt("day", 2);
        s->setInt("cash", 11);  // changes type on disk
        s->setInt("shelves", 3);
    }
    auto s = PreferenceStore::openFile(path, &message);
    EXPECT_EQ(message, "");
    const std::vector<PreferenceEntry> expected = {
        {"cash", PreferenceType::Int, 11, 0.0f},
        {"day", PreferenceType::Int, 2, 0.0f},
        {"shelves", PreferenceType::Int, 3, 0.0f},
    };
    // The list is in key order, not write order, and "cash" appears once: the int took the place
    // of the earlier float.
    EXPECT_EQ(s->entries(), expected);
}

TEST(FileStore, InMemoryStoreHasNoFile) {
    auto s = PreferenceStore::inMemory();
    EXPECT_FALSE(s->isPersistent());
    EXPECT_EQ(s->path(), "");
}

// Restores one environment variable when the test ends.
class EnvVar {
public:
    explicit EnvVar(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        // Unset and set-but-empty are kept apart, so the destructor can restore either exactly.
        had_ = v != nullptr;
        // Copied because a later setenv may invalidate the pointer getenv returned.
        if (had_) old_ = v;
    }
    ~EnvVar() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    // Holds the pointer, not a copy, so the name must outlive this object; the literals used below
    // do.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(DefaultSavePath, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An unset, empty or relative XDG_DATA_HOME falls back to HOME; nullptr stands for unset. Only
    // an absolute path is used as given.
    const Case cases[] = {
        {"/data/xdg", "/home/pat", "/data/xdg/shopfloor/prefs.db"},
        {nullptr, "/home/pat", "/home/pat/.local/share/shopfloor/prefs.db"},
        {"", "/home/pat", "/home/pat/.local/share/shopfloor/prefs.db"},
        {"relative/xdg", "/home/pat", "/home/pat/.local/share/shopfloor/prefs.db"},
    };
    // Both original values are saved before the loop changes anything, and both come back when the
    // test ends, even if a check fails.
    EnvVar xdg("XDG_DATA_HOME"), home("HOME");
    for (const Case& c : cases) {
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(PreferenceStore::defaultSavePath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace sf
