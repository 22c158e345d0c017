// The scheduler: routines (C++20 coroutines hosted by components), repeating timers and the
// free list their coroutine frames come from.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/scene/Runtime.h"
#include "platform/scene/StoragePool.h"
#include "platform/scene/detail/SchedulerSlots.h"

namespace sf {

// --- routines -----------------------------------------------------------------------------

RoutineHandle Runtime::startRoutine(Component& host, Routine r) {
    if (!r.valid() || !host.canHostRoutines()) return {};  // an inactive host runs nothing
    Scope current(*this);  // the first run may come from outside any frame, or from another runtime's
    uint32_t idx;
    if (!freeRoutines_.empty()) {
        idx = freeRoutines_.back();
        freeRoutines_.pop_back();
    } else {
        idx = uint32_t(routines_.size());
        // The free list can hold every slot, so that ending a routine takes nothing either.
        detail::roomForOneMore(routines_, 256);
        freeRoutines_.reserve(routines_.capacity());
        routines_.emplace_back();
    }
    RoutineSlot& s = routines_[idx];
    s.top = r.release();
    s.top.promise().slot = idx;
    s.top.promise().runtime = this;
    s.host = Ref<Component>(&host);
    s.live = true;
    s.running = false;
    s.stopRequested = false;
    ++liveRoutines_;
    ++host.routineCount_;
    RoutineHandle h{idx, s.generation};
    resumeRoutine(idx);
    return h;
}

void Runtime::resumeRoutine(uint32_t idx) {
    detail::RoutineCoro leaf = routines_[idx].top;
    while (leaf.promise().child) leaf = leaf.promise().child;
    leaf.promise().wait = detail::WaitKind::None;
    routines_[idx].running = true;
    leaf.resume();
    RoutineSlot& s = routines_[idx];  // the vector may have grown
    s.running = false;
    if (s.top.promise().error) {
        try {
            std::rethrow_exception(s.top.promise().error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "routine ended by an exception: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "routine ended by an exception\n");
        }
        s.stopRequested = true;
    }
    if (s.top.done() || s.stopRequested) freeRoutineSlot(idx);
}

void Runtime::freeRoutineSlot(uint32_t idx) {
    RoutineSlot& s = routines_[idx];
    if (!s.live) return;
    detail::RoutineCoro top = s.top;
    if (Component* h = s.host.get()) --h->routineCount_;
    s.live = false;
    s.top = {};
    s.host.reset();
    if (++s.generation == 0) s.generation = 1;
    freeRoutines_.push_back(idx);
    --liveRoutines_;
    // Destroying the frame runs destructors of its locals, which may stop other routines.
    if (top) top.destroy();
}

void Runtime::stopRoutine(RoutineHandle h) {
    if (h.index == 0 || h.index >= routines_.size()) return;
    RoutineSlot& s = routines_[h.index];
    if (!s.live || s.generation != h.generation) return;
    if (s.running) s.stopRequested = true;  // freed when it next suspends
    else freeRoutineSlot(h.index);
}

void Runtime::stopRoutinesOf(Component& host) {
    for (uint32_t i = 1; i < routines_.size() && host.routineCount_; ++i) {
        RoutineSlot& s = routines_[i];
        if (!s.live || s.host.get() != &host) continue;
        if (s.running) {
            if (!s.stopRequested) {
                s.stopRequested = true;
            }
        } else {
            freeRoutineSlot(i);
        }
    }
}

void Runtime::runRoutines() {
    if (!liveRoutines_) return;
    size_t n = routines_.size();
    for (uint32_t i = 1; i < n; ++i) {
        RoutineSlot& s = routines_[i];
        if (!s.live || s.running || s.stopRequested) continue;
        detail::RoutineCoro leaf = s.top;
        while (leaf.promise().child) leaf = leaf.promise().child;
        auto& p = leaf.promise();
        if (p.suspendFrame >= frameCount_) continue;  // suspended in this frame
        bool ready = false;
        switch (p.wait) {
            case detail::WaitKind::Frame: ready = true; break;
            case detail::WaitKind::Seconds: ready = time_ + kTimeEpsilon >= p.wakeTime; break;
            case detail::WaitKind::Until: ready = p.predicate(p.predicateState); break;
            default: ready = true; break;
        }
        if (!ready) continue;
        if (!s.host.alive()) {
            freeRoutineSlot(i);
            continue;
        }
        resumeRoutine(i);
    }
}

// --- timers -------------------------------------------------------------------------------

TimerHandle Runtime::startTimer(Component& host, float delay, float period, void (*fn)(Component&)) {
    if (!host.canHostRoutines()) return {};
    uint32_t idx;
    if (!freeTimers_.empty()) {
        idx = freeTimers_.back();
        freeTimers_.pop_back();
    } else {
        idx = uint32_t(timers_.size());
        timers_.emplace_back();
    }
    TimerSlot& t = timers_[idx];
    t.host = Ref<Component>(&host);
    t.next = time_ + double(std::max(0.0f, delay));
    t.period = period;
    t.fn = fn;
    t.op = nullptr;
    t.remaining = 0;
    t.live = true;
    t.paused = false;
    ++liveTimers_;
    ++host.timerCount_;
    return {idx, t.generation};
}

TimerHandle Runtime::startNamedTimer(Component& host, float delay, float period, const OperationInfo* op) {
    TimerHandle h = startTimer(host, delay, period, nullptr);
    if (h) timers_[h.index].op = op;
    return h;
}

void Runtime::stopTimer(TimerHandle h) {
    if (h.index == 0 || h.index >= timers_.size()) return;
    TimerSlot& t = timers_[h.index];
    if (!t.live || t.generation != h.generation) return;
    if (Component* c = t.host.get()) --c->timerCount_;
    t.live = false;
    t.host.reset();
    if (++t.generation == 0) t.generation = 1;
    freeTimers_.push_back(h.index);
    --liveTimers_;
}

void Runtime::stopTimersOf(Component& host) {
    for (uint32_t i = 1; i < timers_.size() && host.timerCount_; ++i)
        if (timers_[i].live && timers_[i].host.get() == &host) stopTimer({i, timers_[i].generation});
}

void Runtime::pauseTimersOf(Component& host) {
    uint32_t seen = 0;
    for (uint32_t i = 1; i < timers_.size() && seen < host.timerCount_; ++i) {
        TimerSlot& t = timers_[i];
        if (!t.live || t.host.get() != &host) continue;
        ++seen;
        if (t.paused) continue;
        t.paused = true;
        t.remaining = std::max(0.0, t.next - time_);
    }
}

void Runtime::resumeTimersOf(Component& host) {
    uint32_t seen = 0;
    for (uint32_t i = 1; i < timers_.size() && seen < host.timerCount_; ++i) {
        TimerSlot& t = timers_[i];
        if (!t.live || t.host.get() != &host) continue;
        ++seen;
        if (!t.paused) continue;
        t.paused = false;
        t.next = time_ + t.remaining;
    }
}

void Runtime::runTimers() {
    if (!liveTimers_) return;
    size_t n = timers_.size();
    for (uint32_t i = 1; i < n; ++i) {
        // A timer that is late by several periods fires once per period it owes, at most a
        // few times per frame.
        for (int guard = 0; guard < 16; ++guard) {
            TimerSlot& t = timers_[i];
            if (!t.live || t.paused || time_ + kTimeEpsilon < t.next) break;
            Component* c = t.host.get();
            if (!c) {
                stopTimer({i, t.generation});
                break;
            }
            uint32_t gen = t.generation;
            bool once = t.period <= 0;
            t.next += once ? 0 : double(t.period);
            if (t.fn) t.fn(*c);
            else if (t.op) t.op->invoke(static_cast<void*>(c), Value{});
            TimerSlot& after = timers_[i];
            if (!after.live || after.generation != gen) break;
            if (once) {
                stopTimer({i, gen});
                break;
            }
        }
    }
}

// --- routine frame pool -------------------------------------------------------------------

namespace detail {
namespace {
constexpr size_t kClassSize = 64;
constexpr size_t kClasses = 32;  // blocks up to 2 KiB are pooled
// Every frame's block starts with the pool it goes back to (null: the heap's), then the frame,
// 16-byte aligned as the default operator new gives.
constexpr size_t kHeader = 16;
constexpr size_t kFirstChunkBlocks = 8;
constexpr size_t kFirstChunkBytes = 16 * 1024;
struct FreeNode {
    FreeNode* next;
};
// Blocks are carved from chunks, chained through a header of kHeader bytes in front of them.
struct Chunk {
    Chunk* next;
    size_t bytes;
};
static_assert(sizeof(Chunk) <= kHeader);
}  // namespace

class FramePool {
public:
    ~FramePool() {
        while (chunks_) {
            Chunk* next = chunks_->next;
            unpoison(chunks_, chunks_->bytes);
            ::operator delete(chunks_);
            chunks_ = next;
        }
    }
    void* take(size_t cls) {
        ++out_;
        if (!free_[cls]) refill(cls);
        FreeNode* n = free_[cls];
        unpoison(n, cls * kClassSize);
        free_[cls] = n->next;
        return n;
    }
    // True when this was the last block of a released pool, which is then to be freed.
    bool give(void* block, size_t cls) {
        auto* n = static_cast<FreeNode*>(block);
        n->next = free_[cls];
        free_[cls] = n;
        poison(n, cls * kClassSize);
        --out_;
        return released_ && out_ == 0;
    }
    bool release() {
        released_ = true;
        return out_ == 0;
    }

private:
    // A chunk of blocks of the class onto its free list: 16 KiB's worth (at least 8) at first,
    // then as many as the class has so far, so that routines whose number keeps rising (one per note of a money
    // pile that grows all game) come back for memory a few times, not at every new high.
    void refill(size_t cls) {
        const size_t block = cls * kClassSize;
        const size_t count = std::max({kFirstChunkBytes / block, kFirstChunkBlocks, made_[cls]});
        const size_t bytes = kHeader + block * count;
        auto* chunk = static_cast<Chunk*>(::operator new(bytes));
        chunk->next = chunks_;
        chunk->bytes = bytes;
        chunks_ = chunk;
        made_[cls] += count;
        char* first = reinterpret_cast<char*>(chunk) + kHeader;
        for (size_t i = count; i-- > 0;) {
            auto* n = reinterpret_cast<FreeNode*>(first + i * block);
            n->next = free_[cls];
            free_[cls] = n;
            poison(n, block);
        }
    }

    FreeNode* free_[kClasses] = {};
    size_t made_[kClasses] = {};
    Chunk* chunks_ = nullptr;
    size_t out_ = 0;
    bool released_ = false;
};

FramePool* makeFramePool() { return new FramePool(); }
void releaseFramePool(FramePool* pool) {
    if (pool->release()) delete pool;
}

void* RoutinePromise::operator new(std::size_t size) {
    const size_t total = size + kHeader;
    const size_t cls = (total + kClassSize - 1) / kClassSize;
    // Frames are made where the routine is called: inside its runtime's frame, or under its
    // scope. Outside any runtime, or too big to pool, they come from the heap.
    Runtime* rt = Runtime::current();
    FramePool* pool = rt && cls < kClasses ? rt->framePool() : nullptr;
    void* block = pool ? pool->take(cls) : ::operator new(total);
    *static_cast<FramePool**>(block) = pool;
    return static_cast<char*>(block) + kHeader;
}

void RoutinePromise::operator delete(void* p, std::size_t size) {
    void* block = static_cast<char*>(p) - kHeader;
    FramePool* pool = *static_cast<FramePool**>(block);
    if (!pool) {
        ::operator delete(block);
        return;
    }
    const size_t cls = (size + kHeader + kClassSize - 1) / kClassSize;
    if (pool->give(block, cls)) delete pool;
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(RoutineCoro h) noexcept {
    RoutinePromise& p = h.promise();
    p.wait = WaitKind::Done;
    if (p.parent) {
        RoutineCoro parent = p.parent;
        if (p.error) {
            // A failure ends the whole routine: hand it to the outermost one and resume none of
            // the awaiting ones (the scheduler reports it and frees the frames).
            RoutineCoro top = parent;
            while (top.promise().parent) top = top.promise().parent;
            if (!top.promise().error) top.promise().error = p.error;
            return std::noop_coroutine();
        }
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
        return parent;
    }
    return std::noop_coroutine();
}
}  // namespace detail

}  // namespace sf
