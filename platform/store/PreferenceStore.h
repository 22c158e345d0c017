#pragma once
// Key-value preferences: the game's save state. Every value is an int32 or a float under a
// string key. Reads are served from memory. A file store writes every set to an SQLite file
// as well, in one of two ways:
// - Writes::Immediate (the default): before the set returns, so a crash of the game never
//   loses a set that completed (see SqlitePreferenceFile.cpp for the exact guarantee);
// - Writes::Behind (the game's sessions): on a thread of the store's own, in the order they
//   were made, groups whole (SaveWriter.h). A crash loses at most the sets of the last
//   moments, never part of a group; the file always holds the state of some moment between
//   groups. `flush` waits for the file; closing the store flushes.
//
// Type rule: an entry keeps the type it was last written with. Reading it through the other
// type's getter yields 0 (getFloat of an int entry is 0.0f, getInt of a float entry is 0);
// a missing key reads 0 / 0.0f. Setting the other type replaces the entry and its type.
//
// Keys are arbitrary byte strings (empty, quotes, NUL bytes, non-UTF-8 are all fine).
// Not thread-safe: use a store from one thread (the game's main thread).
// No exception escapes hasKey/get*/set*: write failures are reported once on stderr and the
// value still changes in memory, so the game keeps running.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/store/PreferenceEntry.h"

namespace sf {

class SqlitePreferenceFile;
class SaveWriter;

class PreferenceStore {
public:
    using Observer = std::function<void(const PreferenceEntry&)>;

    // Opens (or creates) the save at `path`, creating parent folders. Never fails: a corrupt
    // save (not a database, foreign schema, failed integrity check) is renamed to
    // `<path>.corrupt-<UTC timestamp>` together with its -wal/-shm files, never deleted, and
    // a fresh save is started at `path`. When no file can be used at all (folder not
    // creatable, save locked by another running game, disk errors) the result is an
    // in-memory store. `*message` (may be null) receives one line describing what happened
    // and where a moved file went, or is cleared when the save opened normally.
    enum class Writes { Immediate, Behind };
    static std::unique_ptr<PreferenceStore> openFile(const std::string& path, std::string* message,
                                                     Writes writes = Writes::Immediate);
    // A store that lives only in memory (tests, simulations, fallback).
    static std::unique_ptr<PreferenceStore> inMemory();
    // $XDG_DATA_HOME/shopfloor/prefs.db, else $HOME/.local/share/shopfloor/prefs.db
    // (relative "shopfloor/prefs.db" when neither variable is set).
    static std::string defaultSavePath();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool hasKey(std::string_view key) const;
    int32_t getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);

    // Sets made while a group is open reach the file in one transaction when the outermost
    // group closes: all of them or, if the process dies first, none. For facts that must agree
    // with each other across a crash (money taken and what it paid for). Groups nest; reads
    // see every set at once, as always.
    class WriteGroup {
    public:
        explicit WriteGroup(PreferenceStore* store) : store_(store) {
            if (store_) store_->beginGroup();
        }
        ~WriteGroup() {
            if (store_) store_->endGroup();
        }
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;

    private:
        PreferenceStore* store_;
    };
    void beginGroup();
    void endGroup();

    // Waits until every set made so far is in the file (Writes::Behind; at once otherwise).
    // False when some write to the file has failed.
    bool flush();

    // Every entry, sorted by key (byte order). Allocates; meant for dumps and inspectors.
    std::vector<PreferenceEntry> entries() const;

    // Called after each set (the value is already readable), including sets whose disk write
    // failed, so a trace sees every write the game made. Pass {} to remove.
    void setObserver(Observer observer);

    // A line the player must see about the save, or "" when there is none: the save asked
    // for could not be opened for writing, or a write to it failed, so progress from then on
    // is kept in memory only. The window shows it.
    std::string_view problem() const;

    // True when sets are written to a file; false for in-memory stores and fallbacks.
    bool isPersistent() const;
    // The file behind the store, empty when in memory.
    const std::string& path() const { return path_; }

private:
    struct Value {
        PreferenceType type = PreferenceType::Int;
        int32_t intValue = 0;
        float floatValue = 0.0f;
        bool persisted = false;  // the file holds exactly this value
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    PreferenceStore(std::unique_ptr<SqlitePreferenceFile> file, std::string path);
    static std::unique_ptr<PreferenceStore> openOrFallBack(const std::string& path, std::string& note);
    void set(std::string_view key, PreferenceType type, int32_t intValue, float floatValue);
    void notify(std::string_view key, PreferenceType type, int32_t intValue, float floatValue);
    void reportWriteFailure(std::string_view key);
    // Behind: takes in a failure the writer's thread met (once), so the values it may have
    // lost are written again on their next set.
    void noticeWriterFailure();

    Map values_;
    // Entries made ahead, with room for a long key, for the first keys the game sets while it
    // plays (a tutorial step, a station's first upgrade): setting a new key then takes nothing
    // from the heap. The table keeps buckets for them too.
    static constexpr size_t kSpareKeys = 64;
    std::vector<Map::node_type> spareEntries_;
    std::unique_ptr<SqlitePreferenceFile> file_;
    std::unique_ptr<SaveWriter> writer_;  // Writes::Behind: the only user of file_
    std::string path_;
    Observer observer_;
    PreferenceEntry observed_;  // reused for observer calls so a set does not allocate
    bool writeFailureReported_ = false;
    bool notOpened_ = false;  // a save was asked for and this store fell back to memory
    int groupDepth_ = 0;
    bool groupOpen_ = false;  // the file has an open transaction
};

}  // namespace sf
