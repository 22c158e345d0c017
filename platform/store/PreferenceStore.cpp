/*
 * Keeps preferences in a hash map that answers all reads, and mirrors changed values into an
 * SQLite file when there is one. Opening loads the file's entries into the map, or falls back to a
 * store without a file. A set updates the map, then either writes to the file directly or stages
 * the value for the writer thread, and tells the observer last. The persisted flag on each value
 * ties this together: it lets an unchanged set skip the file, and a failed commit or writer clears
 * it so that later sets write again.
 */
#include "platform/store/PreferenceStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/store/SaveFileQuarantine.h"
#include "platform/store/SaveWriter.h"
#include "platform/store/SqlitePreferenceFile.h"

namespace sf {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNotSaved = "preferences will not be saved this session";

// Bit equality, so NaN equals itself and 0.0 differs from -0.0.
bool sameBits(float a, float b) {
    // Copying the bytes is the defined way to see a float's bits; reading it through an integer
    // pointer would break the aliasing rules.
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// A key as printable text for log lines, without allocating (these lines are also written
// from out-of-memory handlers): arbitrary bytes escaped, long keys cut.
struct PrintableKey {
    static constexpr size_t kMaxBytes = 64;
    // Worst case: 64 bytes escaped to four characters each make 256, then three dots and the
    // terminator, 260 in all.
    char text[kMaxBytes * 4 + 4];

    explicit PrintableKey(std::string_view key) {
        size_t n = 0;
        for (size_t i = 0; i < key.size() && i < kMaxBytes; ++i) {
            unsigned char c = static_cast<unsigned char>(key[i]);
            // Quotes and backslashes are escaped too, since the log lines put the key in quotes
            // and an escape starts with a backslash.
            if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"')
                text[n++] = static_cast<char>(c);
            else
                n += static_cast<size_t>(std::snprintf(text + n, sizeof text - n, "\\x%02x", c));
        }
        if (key.size() > kMaxBytes)
            for (int i = 0; i < 3; ++i) text[n++] = '.';
        text[n] = '\0';
    }
};

}  // namespace

// Builds the spare map nodes by inserting 64 distinct one-byte keys into a scratch map and
// extracting each again. The keys are placeholders that set() overwrites; the 48 bytes reserved in
// each stay with the node, so a key up to that length fits without allocating.
PreferenceStore::PreferenceStore(std::unique_ptr<SqlitePreferenceFile> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {
    Map made;
    spareEntries_.reserve(kSpareKeys);
    for (size_t i = 0; i < kSpareKeys; ++i) {
        std::string key(1, char(i));
        key.reserve(48);
        spareEntries_.push_back(made.extract(made.emplace(std::move(key), Value{}).first));
    }
    values_.reserve(kSpareKeys);
}

PreferenceStore::~PreferenceStore() {
    if (groupDepth_ > 0) {
        // However deep the nesting, a depth of 1 makes the single endGroup below the outermost
        // one, so the open group is committed or published.
        groupDepth_ = 1;
        endGroup();
    }
    writer_.reset();  // writes what is left, before the file closes
}

bool PreferenceStore::flush() {
    // Without a writer nothing is pending, so the answer is just whether a write has ever been
    // reported as failed. It stays false from then on, even if later writes succeed.
    if (!writer_) return !writeFailureReported_;
    const bool ok = writer_->flush();
    noticeWriterFailure();
    return ok;
}

void PreferenceStore::noticeWriterFailure() {
    if (!writer_ || writeFailureReported_ || !writer_->failed()) return;
    writeFailureReported_ = true;  // the writer's thread has told stderr
    // The writer does not say which values its failed batch held, so all of them lose the flag.
    for (auto& [key, v] : values_) v.persisted = false;
}

void PreferenceStore::beginGroup() {
    // Only the outermost call opens a transaction; nested ones just raise the depth. If begin
    // fails, groupOpen_ stays false and the matching endGroup has nothing to commit.
    if (groupDepth_++ > 0 || !file_) return;
    if (writer_) return;  // the writer hands groups over whole
    groupOpen_ = file_->begin();
    if (!groupOpen_) reportWriteFailure("(group)");
}

void PreferenceStore::endGroup() {
    // A call without an open group is ignored. With two groups open, the first call lowers the
    // depth to 1 and returns, and the second reaches 0 and goes on to publish or commit.
    if (groupDepth_ <= 0 || --groupDepth_ > 0) return;
    if (writer_) {
        writer_->publish();
        return;
    }
    if (!groupOpen_) return;
    groupOpen_ = false;
    if (file_->commit()) return;
    reportWriteFailure("(group)");
    // Rolled back: nothing of the group is in the file, so none of it may be skipped later.
    for (auto& [key, v] : values_) v.persisted = false;
}

std::unique_ptr<PreferenceStore> PreferenceStore::inMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(nullptr, std::string()));
}

std::unique_ptr<PreferenceStore> PreferenceStore::openFile(const std::string& path, std::string* message,
                                                           Writes writes) {
    std::string note;
    std::unique_ptr<PreferenceStore> store;
    try {
        store = openOrFallBack(path, note);
    } catch (const std::exception& e) {
        // Anything thrown while opening or loading ends in an empty in-memory store, so the caller
        // gets a usable store here too.
        note = "Cannot open save file " + path + " (" + e.what() + "); " + kNotSaved + ".";
        store = inMemory();
    }
    // Set for every fallback, which is how problem() tells a save that could not be used from a
    // store made by inMemory() on purpose. The writer starts only after loading is done, as from
    // then on the file belongs to its thread.
    if (!store->isPersistent()) store->notOpened_ = true;
    else if (writes == Writes::Behind) store->writer_ = std::make_unique<SaveWriter>(*store->file_, path);
    if (message)
        *message = note;
    else if (!note.empty())
        std::fprintf(stderr, "%s\n", note.c_str());
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::openOrFallBack(const std::string& path, std::string& note) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder. Folders that already exist are not
    // an error.
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        note = "Cannot create the save folder " + parent.string() + " (" + ec.message() + "); " + kNotSaved + ".";
        return inMemory();
    }

    using Status = SqlitePreferenceFile::OpenStatus;
    auto opened = SqlitePreferenceFile::open(path);
    if (opened.status == Status::Unavailable) {
        // Locked by another running game, read-only, disk errors: the file may be fine, so it
        // stays where it is.
        note = "Cannot use save file " + path + " (" + opened.reason + "); it was left untouched and " + kNotSaved + ".";
        return inMemory();
    }
    if (opened.status == Status::Corrupt) {
        const std::string what = "Save file " + path + " is unusable (" + opened.reason + ")";
        std::string movedTo, error;
        if (!moveSaveAside(path, movedTo, error)) {
            note = what + " and could not be moved aside (" + error + "); it was left in place and " + kNotSaved + ".";
            return inMemory();
        }
        // The bad file is out of the way now, so this second open starts a new one at the same
        // path. Success still leaves a note, so the player's old save can be found.
        opened = SqlitePreferenceFile::open(path);
        if (opened.status != Status::Ok) {
            note = what + "; moved it to " + movedTo + ", but cannot create a new save there (" + opened.reason + "); " +
                   kNotSaved + ".";
            return inMemory();
        }
        note = what + "; moved it to " + movedTo + " and started with empty preferences.";
    }

    std::unique_ptr<PreferenceStore> store(new PreferenceStore(std::move(opened.file), path));
    // Room for the loaded entries plus 64 new keys, so using up the spares causes no rehash during
    // play. Loaded values start as persisted because they came from the file.
    store->values_.reserve(opened.entries.size() + kSpareKeys);
    for (PreferenceEntry& e : opened.entries)
        store->values_.emplace(std::move(e.key), Value{e.type, e.intValue, e.floatValue, true});
    return store;
}

std::string PreferenceStore::defaultSavePath() {
    // Relative XDG values are invalid by that convention and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/shopfloor/prefs.db";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/shopfloor/prefs.db";
    return "shopfloor/prefs.db";
}

bool PreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int32_t PreferenceStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.type == PreferenceType::Int ? it->second.intValue : 0;
}

float PreferenceStore::getFloat(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.type == PreferenceType::Float ? it->second.floatValue : 0.0f;
}

void PreferenceStore::setInt(std::string_view key, int32_t value) { set(key, PreferenceType::Int, value, 0.0f); }

void PreferenceStore::setFloat(std::string_view key, float value) { set(key, PreferenceType::Float, 0, value); }

// Common path of both setters; the field of the other type is passed as 0, which keeps entries
// comparable by all their fields.
void PreferenceStore::set(std::string_view key, PreferenceType type, int32_t intValue, float floatValue) {
    bool handOver = false;
    try {
        auto it = values_.find(key);
        if (it == values_.end() && !spareEntries_.empty()) {
            Map::node_type entry = std::move(spareEntries_.back());
            spareEntries_.pop_back();
            // The key may be changed only while the node is outside the map, since its hash
            // decides the bucket it goes into.
            entry.key().assign(key);
            entry.mapped() = Value{};
            it = values_.insert(std::move(entry)).position;
        } else if (it == values_.end()) {
            it = values_.emplace(std::string(key), Value{}).first;
        }
        // Must be worked out before the fields are overwritten. With a persisted int 5, setting
        // int 5 skips the file, while setting float 5 differs in type and is written.
        Value& v = it->second;
        // The game re-sets unchanged values often; the file already holds them.
        bool unchanged = v.persisted && v.type == type && v.intValue == intValue && sameBits(v.floatValue, floatValue);
        v.type = type;
        v.intValue = intValue;
        v.floatValue = floatValue;
        if (writer_) {
            noticeWriterFailure();
            if (!unchanged) {
                writer_->add(key, type, intValue, floatValue);
                v.persisted = true;  // on its way; a failure the writer meets clears it again
                // Inside a group the value only stays staged, and the outermost endGroup publishes
                // the whole group at once.
                handOver = groupDepth_ == 0;
            }
        } else if (file_ && !unchanged) {
            v.persisted = type == PreferenceType::Int ? file_->writeInt(key, intValue) : file_->writeFloat(key, floatValue);
            if (!v.persisted) reportWriteFailure(key);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sf::PreferenceStore: cannot set \"%s\": %s\n", PrintableKey(key).text, e.what());
        // A set that threw is not reported to the observer.
        return;
    } catch (...) {
        std::fprintf(stderr, "sf::PreferenceStore: cannot set \"%s\"\n", PrintableKey(key).text);
        return;
    }
    // The observer hears of a set before the file can hold it, so a trace it keeps never
    // misses a write the save has.
    notify(key, type, intValue, floatValue);
    if (!handOver) return;
    try {
        writer_->publish();
    } catch (...) {
        std::fprintf(stderr, "sf::PreferenceStore: cannot hand \"%s\" to the save's writer\n", PrintableKey(key).text);
    }
}

void PreferenceStore::notify(std::string_view key, PreferenceType type, int32_t intValue, float floatValue) {
    if (!observer_) return;
    try {
        // The one shared entry is refilled on each call, so an observer must copy what it wants to
        // keep. If it throws, the set itself still stands.
        observed_.key.assign(key);
        observed_.type = type;
        observed_.intValue = intValue;
        observed_.floatValue = floatValue;
        observer_(observed_);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sf::PreferenceStore: write observer failed for \"%s\": %s\n", PrintableKey(key).text,
                     e.what());
    } catch (...) {
        std::fprintf(stderr, "sf::PreferenceStore: write observer failed for \"%s\"\n", PrintableKey(key).text);
    }
}

void PreferenceStore::reportWriteFailure(std::string_view key) {
    // Only the first failure is printed, but the flag also drives flush() and problem(). Callers
    // must have a file, as its last error is read here.
    if (writeFailureReported_) return;
    writeFailureReported_ = true;
    std::fprintf(stderr,
                 "sf::PreferenceStore: cannot write \"%s\" to %s: %s (values are kept in memory; further write "
                 "errors are not reported)\n",
                 PrintableKey(key).text, path_.c_str(), file_->lastError().c_str());
}

std::vector<PreferenceEntry> PreferenceStore::entries() const {
    std::vector<PreferenceEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_) out.push_back(PreferenceEntry{key, v.type, v.intValue, v.floatValue});
    // The map has no useful order; sorting makes dumps of equal stores come out the same.
    std::sort(out.begin(), out.end(), [](const PreferenceEntry& a, const PreferenceEntry& b) { return a.key < b.key; });
    return out;
}

void PreferenceStore::setObserver(Observer observer) { observer_ = std::move(observer); }

bool PreferenceStore::isPersistent() const { return file_ != nullptr; }

std::string_view PreferenceStore::problem() const {
    if (notOpened_) return "Progress is not being saved: the save file cannot be used (details in the log)";
    // The writer is asked directly as well, because its failure is otherwise taken in only on the
    // next set or flush.
    if (writeFailureReported_ || (writer_ && writer_->failed()))
        return "Progress is not being saved: writing the save file failed (details in the log)";
    return {};
}

}  // namespace sf
