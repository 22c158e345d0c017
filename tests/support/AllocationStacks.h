#pragma once
// The call stacks of counted allocations (see AllocationCounter.h), tallied while recording:
// for telling where a frame that should stay off the heap went to it. Kept in fixed storage,
// since the hook that feeds it must not allocate. Main thread only.
// Printed as binary(+offset) lines; `addr2line -Cfipe <binary> <offset>...` names them.
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "tests/support/AllocationCounter.h"

namespace sf::test {

class AllocationStacks {
public:
    static constexpr int kDepth = 24;
    static constexpr int kStacks = 512;

    // Tallies every counted allocation from now until stop() (or the end of this tally).
    void start() {
        current() = this;
        setAllocationHook(&record);
    }
    void stop() {
        setAllocationHook(nullptr);
        current() = nullptr;
    }
    ~AllocationStacks() {
        if (current() == this) stop();
    }

    long total() const { return total_; }
    // The `top` most frequent stacks, to stderr.
    void print(int top) {
        std::sort(stacks_, stacks_ + used_, [](const Stack& a, const Stack& b) { return a.count > b.count; });
        for (int i = 0; i < std::min(top, used_); ++i) {
            std::fprintf(stderr, "--- %ld allocations from:\n", stacks_[i].count);
            backtrace_symbols_fd(stacks_[i].frames + kSkip, stacks_[i].depth - kSkip, 2);
        }
        if (dropped_) std::fprintf(stderr, "--- %ld more from other stacks\n", dropped_);
    }

private:
    static constexpr int kSkip = 2;  // the tally's own frames
    struct Stack {
        uint64_t hash = 0;
        long count = 0;
        int depth = 0;
        void* frames[kDepth];
    };

    static AllocationStacks*& current() {
        static AllocationStacks* c = nullptr;
        return c;
    }
    static void record(std::size_t) {
        if (AllocationStacks* t = current()) t->add();
    }
    void add() {
        ++total_;
        void* frames[kDepth];
        const int depth = backtrace(frames, kDepth);
        uint64_t h = 1469598103934665603ull;
        for (int i = kSkip; i < depth; ++i) h = (h ^ uint64_t(reinterpret_cast<uintptr_t>(frames[i]))) * 1099511628211ull;
        for (int i = 0; i < used_; ++i)
            if (stacks_[i].hash == h) {
                ++stacks_[i].count;
                return;
            }
        if (used_ == kStacks) {
            ++dropped_;
            return;
        }
        Stack& s = stacks_[used_++];
        s.hash = h;
        s.count = 1;
        s.depth = depth;
        std::copy(frames, frames + depth, s.frames);
    }

    Stack stacks_[kStacks];
    int used_ = 0;
    long dropped_ = 0;
    long total_ = 0;
};

}  // namespace sf::test
