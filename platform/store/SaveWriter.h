#pragma once
// Private to the store: writes a file store's sets on a thread of its own, so the frame that
// makes a set never waits for SQLite or the kernel (a commit costs tens of microseconds when
// the caches are cold, more than a whole frame of the game's logic).
//
// Order and atomicity: sets reach the file in the order they were made. The store hands them
// over only between groups (`publish`), and the thread writes everything handed over so far in
// one transaction, so a group is never split. After a kill the file holds every set up to
// some point in that order and none after it; what is lost is what was handed over in the
// last moments (the thread writes every kPeriod, or sooner when the queue fills up). `flush`
// waits until everything handed over is on the file. At most `kMaxQueued` sets wait: beyond that `publish` waits for
// the thread, which bounds both the memory and what a kill can lose.
//
// Main thread: `add`, `publish`, `flush`, `failed`. Steady use takes nothing from the heap:
// both queues keep their entries, whose keys keep their capacity.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/store/PreferenceEntry.h"

namespace sf {

class SqlitePreferenceFile;

class SaveWriter {
public:
    static constexpr size_t kMaxQueued = 1024;
    static constexpr size_t kStagedRoom = 64;
    static constexpr size_t kKeyRoom = 48;
    // How often the thread looks for sets to write.
    static constexpr std::chrono::milliseconds kPeriod{20};

    // `file` must outlive the writer; from now on only the writer's thread uses it.
    SaveWriter(SqlitePreferenceFile& file, std::string path);
    // Writes what was handed over, then stops the thread. Staged sets not yet published are
    // published first.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Stages one set; it reaches the thread at the next `publish`.
    void add(std::string_view key, PreferenceType type, int32_t intValue, float floatValue);
    // Hands every staged set to the thread.
    void publish();
    // Publishes, then waits until the thread has written everything. False when any write
    // since the writer started has failed.
    bool flush();
    // Some write failed (reported once on stderr by the thread).
    bool failed() const { return failed_.load(std::memory_order_acquire); }

private:
    struct Op {
        std::string key;
        PreferenceType type = PreferenceType::Int;
        int32_t intValue = 0;
        float floatValue = 0.0f;
    };
    static void put(std::vector<Op>& ops, size_t& count, const Op& op);
    void run();
    bool writeAll(size_t n);

    SqlitePreferenceFile& file_;
    std::string path_;
    // Main thread only.
    std::vector<Op> staged_;
    size_t stagedCount_ = 0;
    // Shared, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;  // the thread: work or stop
    std::condition_variable done_;  // the main thread: a batch is written
    std::vector<Op> queue_;
    size_t queuedCount_ = 0;
    uint64_t published_ = 0;  // sets handed over since the start
    uint64_t written_ = 0;    // of those, the ones the thread has finished with
    bool stop_ = false;
    bool flushing_ = false;
    // The thread only.
    std::vector<Op> work_;
    std::atomic<bool> failed_{false};
    std::thread thread_;  // started once everything above exists
};

}  // namespace sf
