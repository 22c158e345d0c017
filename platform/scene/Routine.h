#pragma once
// Timed routines as C++20 coroutines. A routine is a function returning Routine that
// co_awaits one of the waits below. It is started on a host component
// (`component.startRoutine(MyRoutine(...))`), runs up to its first wait inside that call,
// and is then resumed by the runtime once per frame after the per-frame calls, when its
// wait is over. A wait always lasts at least until the next frame.
//
//   co_await nextFrame();               resume in the next frame
//   co_await seconds(0.5f);             resume in the first frame whose game time is at least
//                                       0.5 s later (scaled time)
//   co_await until([&] { return x; });  resume in the first later frame where it holds
//   co_await OtherRoutine(...);         run a nested routine to its end, then continue
//
// Stopping (by handle, or by deactivating or destroying the host) destroys the coroutine
// frame, so locals are released; a routine never resumes after its host is gone.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace sf {

class Component;
class Runtime;

struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

struct TimerHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const TimerHandle&) const = default;
};

namespace detail {
template <class> struct MemberClass;
template <class R, class C> struct MemberClass<R C::*> { using type = C; };
template <class R, class C> struct MemberClass<R (C::*)()> { using type = C; };

enum class WaitKind : uint8_t { None, Frame, Seconds, Until, Child, Done };

struct RoutinePromise;
using RoutineCoro = std::coroutine_handle<RoutinePromise>;

struct RoutinePromise {
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;
    uint64_t suspendFrame = 0;
    bool (*predicate)(void*) = nullptr;
    void* predicateState = nullptr;
    RoutineCoro parent;  // set while this routine runs nested inside another
    RoutineCoro child;   // the nested routine this one waits for
    uint32_t slot = 0;   // scheduler slot of the outermost routine
    const Runtime* runtime = nullptr;  // the host's runtime, whose clock the waits read
    std::exception_ptr error;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(RoutineCoro h) noexcept;
        void await_resume() noexcept {}
    };

    auto get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    // Coroutine frames come from size-class free lists of the current runtime (each runtime
    // has its own, freed with it), so starting routines at a steady rate does not reach the
    // heap allocator once the lists are warm.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

// Time and frame of a routine's runtime, read when a wait starts.
double gameTimeOf(const Runtime* rt);
uint64_t frameOf(const Runtime* rt);
}  // namespace detail

class [[nodiscard]] Routine {
public:
    using promise_type = detail::RoutinePromise;
    Routine() = default;
    explicit Routine(detail::RoutineCoro h) : coro_(h) {}
    Routine(Routine&& o) noexcept : coro_(std::exchange(o.coro_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (coro_) coro_.destroy();
            coro_ = std::exchange(o.coro_, {});
        }
        return *this;
    }
    ~Routine() {
        if (coro_) coro_.destroy();
    }
    detail::RoutineCoro release() { return std::exchange(coro_, {}); }
    bool valid() const { return bool(coro_); }

    // Awaiting a routine runs it nested; the awaiting routine continues when it ends.
    bool await_ready() const noexcept { return !coro_ || coro_.done(); }
    std::coroutine_handle<> await_suspend(detail::RoutineCoro awaiting) noexcept {
        detail::RoutineCoro child = coro_;
        child.promise().parent = awaiting;
        child.promise().slot = awaiting.promise().slot;
        child.promise().runtime = awaiting.promise().runtime;
        awaiting.promise().child = child;
        awaiting.promise().wait = detail::WaitKind::Child;
        return child;
    }
    void await_resume() noexcept {}

private:
    detail::RoutineCoro coro_;
};

inline auto detail::RoutinePromise::get_return_object() { return Routine(RoutineCoro::from_promise(*this)); }

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineCoro h) noexcept {
        auto& p = h.promise();
        p.wait = detail::WaitKind::Frame;
        p.suspendFrame = detail::frameOf(p.runtime);
    }
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

struct WaitSeconds {
    float duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineCoro h) noexcept {
        auto& p = h.promise();
        p.wait = detail::WaitKind::Seconds;
        p.suspendFrame = detail::frameOf(p.runtime);
        p.wakeTime = detail::gameTimeOf(p.runtime) + double(duration);
    }
    void await_resume() const noexcept {}
};
inline WaitSeconds seconds(float s) { return {s}; }

template <class F>
struct WaitUntil {
    F predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineCoro h) noexcept {
        auto& p = h.promise();
        p.wait = detail::WaitKind::Until;
        p.suspendFrame = detail::frameOf(p.runtime);
        p.predicate = [](void* self) { return bool(static_cast<WaitUntil*>(self)->predicate()); };
        p.predicateState = this;  // the awaiter lives in the coroutine frame while suspended
    }
    void await_resume() const noexcept {}
};
template <class F>
WaitUntil<std::decay_t<F>> until(F&& f) {
    return {std::forward<F>(f)};
}

}  // namespace sf
