#pragma once
// Per-frame times of the game logic, split by where they go: the runtime's own phases (hooks,
// routines, timers, destruction, the scene switch), each system by the section it names
// (physics, navigation, animators, tweens, interface, ...), and the work a runner does around
// the frame (the autoplayer). Drawing is not part of it.
//
// A row is one frame. Runtime::frame opens and closes its own row unless the caller has one
// open (Simulation::step opens one around its before/after hooks, so they land in the same
// row). Laps are cheap: one read of the processor's time-stamp counter where it ticks at a
// constant rate (about 15 ns, against 35 for a steady-clock read on our machines; a frame
// takes a dozen laps), turned into nanoseconds when the row ends at the rate measured against
// the steady clock since the first row; elsewhere one steady-clock read. Rows are kept in
// memory, one small fixed array per frame, so a profile of a 10-minute run at 60 fps is a few
// megabytes.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <x86intrin.h>
#define SF_FRAME_PROFILE_TSC 1
#else
#define SF_FRAME_PROFILE_TSC 0
#endif

namespace sf {

class FrameProfiler {
public:
    enum Section : uint8_t {
        Scene,        // switching scenes (unload, instantiate, scene-loaded listeners)
        Hooks,        // onFirstFrame, onPhysicsStep and onFrame of components
        Routines,
        Timers,
        Physics,
        Navigation,
        Animators,
        Tweens,
        Interface,
        Destruction,  // deferred destruction at the end of the frame
        Other,        // systems that name no section of their own (camera, audio, services)
        Autoplay,     // the runner's work around the frame
        SectionCount
    };
    static const char* sectionName(Section s);

    using Clock = std::chrono::steady_clock;

    FrameProfiler();

    bool rowOpen() const { return open_; }
    void beginRow();
    void endRow();
    // Restarts the lap clock without charging anyone.
    void mark() { last_ = ticks(); }
    // Charges the time since the last mark or lap to `s`.
    void lap(Section s) {
        const uint64_t now = ticks();
        // A thread moved to a core whose counter lags must not charge a wrapped difference.
        current_[s] += now > last_ ? now - last_ : 0;
        last_ = now;
    }

    size_t frames() const { return rows_.size(); }
    // Nanoseconds of `s` in frame `i`; the row's total over every section.
    uint32_t at(size_t i, Section s) const { return rows_[i][s]; }
    uint64_t total(size_t i) const;

    struct Stats {
        double p50 = 0, p99 = 0, max = 0, mean = 0;  // microseconds
    };
    // p50 / p99 (nearest rank), max and mean of frame times in nanoseconds (reordered).
    static Stats statsOf(std::vector<uint64_t>& ns);
    // Over frames [from, frames()).
    Stats stats(Section s, size_t from = 0) const;
    Stats totalStats(size_t from = 0) const;

    // {"frames", "summary": {"total": {p50_us,...}, "<section>": {...}},
    //  "sections": [...], "per_frame_us": {"total": [...], "<section>": [...]}}
    std::string json() const;
    // Writes json() to `file`; false (after one line on stderr) when it cannot.
    bool writeJson(const std::string& file) const;
    // "frame logic p50 31.0 us, p99 76.0 us, max 1520.0 us over 36000 frames"
    std::string summaryLine() const;

    // Whether laps read the time-stamp counter (else the steady clock).
    bool countsTicks() const { return useTsc_; }

private:
    using Row = std::array<uint32_t, SectionCount>;
    static uint64_t steadyNanoseconds() {
        return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
    }
    // A steady-clock reading and the counter's at the same moment.
    void readTogether(uint64_t& t, uint64_t& ns) const;
    static constexpr uint64_t kPairTicks = 1000;  // a pair this close was not interrupted
    uint64_t ticks() const {
#if SF_FRAME_PROFILE_TSC
        if (useTsc_) return __rdtsc();
#endif
        return steadyNanoseconds();
    }

    std::vector<Row> rows_;
    std::array<uint64_t, SectionCount> current_{};  // ticks of the open row
    uint64_t last_ = 0;
    bool open_ = false;
    bool useTsc_ = false;
    bool based_ = false;  // the first row has set the base below
    uint64_t baseTicks_ = 0, baseNs_ = 0;
};

}  // namespace sf
