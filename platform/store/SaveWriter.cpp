#include "platform/store/SaveWriter.h"

#include <cstdio>
#include <utility>

#include "platform/store/SqlitePreferenceFile.h"

namespace sf {

SaveWriter::SaveWriter(SqlitePreferenceFile& file, std::string path)
    : file_(file), path_(std::move(path)) {
    // Room for everything that may wait, so steady play never grows them (a group larger than
    // kStagedRoom grows the staging list once).
    staged_.resize(kStagedRoom);
    queue_.resize(kMaxQueued + kStagedRoom);
    work_.resize(kMaxQueued + kStagedRoom);
    // Keys as long as the game's longest take no heap either.
    for (auto* ops : {&staged_, &queue_, &work_})
        for (Op& op : *ops) op.key.reserve(kKeyRoom);
    thread_ = std::thread([this] { run(); });
}

SaveWriter::~SaveWriter() {
    publish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SaveWriter::put(std::vector<Op>& ops, size_t& count, const Op& op) {
    if (count < ops.size()) {
        Op& slot = ops[count];
        slot.key.assign(op.key);
        slot.type = op.type;
        slot.intValue = op.intValue;
        slot.floatValue = op.floatValue;
    } else {
        ops.push_back(op);
    }
    ++count;
}

void SaveWriter::add(std::string_view key, PreferenceType type, int32_t intValue, float floatValue) {
    if (stagedCount_ == staged_.size()) staged_.emplace_back();
    Op& slot = staged_[stagedCount_++];
    slot.key.assign(key);
    slot.type = type;
    slot.intValue = intValue;
    slot.floatValue = floatValue;
}

void SaveWriter::publish() {
    if (stagedCount_ == 0) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (queuedCount_ >= kMaxQueued / 2) wake_.notify_one();
        done_.wait(lock, [this] { return queuedCount_ < kMaxQueued; });
        for (size_t i = 0; i < stagedCount_; ++i) put(queue_, queuedCount_, staged_[i]);
        published_ += stagedCount_;
    }
    stagedCount_ = 0;
    // No wake-up here: waking the thread is a system call, which costs the frame about what the
    // write itself did. The thread looks on its own every kPeriod; flush and stop wake it.
}

bool SaveWriter::flush() {
    publish();
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t target = published_;
    flushing_ = true;
    lock.unlock();
    wake_.notify_one();
    lock.lock();
    done_.wait(lock, [&] { return written_ >= target; });
    return !failed();
}

void SaveWriter::run() {
    for (;;) {
        size_t n = 0;
        uint64_t upTo = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, kPeriod, [this] { return stop_ || flushing_ || queuedCount_ >= kMaxQueued / 2; });
            flushing_ = false;
            if (queuedCount_ == 0) {
                if (stop_) return;  // stopping with nothing left
                continue;
            }
            // The queue's entries come back as the next queue, keys and all.
            std::swap(queue_, work_);
            n = queuedCount_;
            queuedCount_ = 0;
            upTo = published_;
        }
        // Let a waiting publish go on while this batch is written.
        done_.notify_all();
        const bool ok = writeAll(n);
        if (!ok && !failed_.exchange(true, std::memory_order_acq_rel))
            std::fprintf(stderr,
                         "sf::PreferenceStore: cannot write to %s: %s (values are kept in memory; further write "
                         "errors are not reported)\n",
                         path_.c_str(), file_.lastError().c_str());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            written_ = upTo;
        }
        done_.notify_all();
    }
}

bool SaveWriter::writeAll(size_t n) {
    auto write = [this](const Op& op) {
        return op.type == PreferenceType::Int ? file_.writeInt(op.key, op.intValue)
                                              : file_.writeFloat(op.key, op.floatValue);
    };
    if (n == 1) return write(work_[0]);
    if (!file_.begin()) return false;
    bool ok = true;
    for (size_t i = 0; i < n && ok; ++i) ok = write(work_[i]);
    // A failed write leaves nothing of the batch: the commit is skipped and the batch rolled
    // back, so the file stays at a point between groups.
    if (!ok) {
        file_.rollback();
        return false;
    }
    return file_.commit();
}

}  // namespace sf
