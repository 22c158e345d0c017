// The frame profile: each frame is one row, the runtime's phases and each system are charged to
// their own sections, and a caller's open row takes in what it does around the frame.
#include <chrono>

#include "platform/scene/FrameProfile.h"
#include "tests/platform/scene/SceneTestSupport.h"

namespace sf::scenetest {
namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kSpinNs = 200'000;

void spin() {
    const Clock::time_point until = Clock::now() + std::chrono::nanoseconds(kSpinNs);
    while (Clock::now() < until) {
    }
}

struct SpinsOnFrame : Component {
    void onFrame() { spin(); }
};

// A system that spends its time in the navigation phase but names the interface as its section
// (as the interface's pointer dispatch does).
struct PointerSystem : RuntimeSystem {
    void navigation(float) override { spin(); }
    FrameProfiler::Section profileSection() const override { return FrameProfiler::Interface; }
};
struct PlainSystem : RuntimeSystem {
    void animation(float) override { spin(); }
};

// Laps on the time-stamp counter come out in nanoseconds that agree with the steady clock,
// from the first row on.
TEST(FrameProfile, LapsAgreeWithTheSteadyClock) {
    FrameProfiler prof;
    for (uint32_t spinNs : {kSpinNs, 5 * kSpinNs, 20 * kSpinNs}) {
        prof.beginRow();
        const Clock::time_point from = Clock::now();
        const Clock::time_point until = from + std::chrono::nanoseconds(spinNs);
        while (Clock::now() < until) {
        }
        prof.lap(FrameProfiler::Hooks);
        const auto took = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count());
        prof.endRow();
        const uint64_t got = prof.at(prof.frames() - 1, FrameProfiler::Hooks);
        EXPECT_GE(double(got), 0.98 * double(spinNs)) << spinNs;
        EXPECT_LE(double(got), 1.02 * double(took) + 2000.0) << spinNs;
    }
}

TEST(FrameProfile, ChargesHooksRoutinesAndSystemsToTheirSections) {
    Runtime rt;
    FrameProfiler prof;
    rt.setProfiler(&prof);
    PointerSystem pointer;
    PlainSystem plain;
    rt.addSystem(&pointer);
    rt.addSystem(&plain);
    SpinsOnFrame* spinner = rt.createObject("spinner")->addComponent<SpinsOnFrame>();
    spinner->startRoutine([]() -> Routine {
        for (;;) {
            co_await nextFrame();
            spin();
        }
    }());
    for (int i = 0; i < 3; ++i) rt.frame(kFrame60);
    ASSERT_EQ(prof.frames(), 3u);
    for (size_t f = 0; f < 3; ++f) {
        EXPECT_GE(prof.at(f, FrameProfiler::Hooks), kSpinNs) << f;
        EXPECT_GE(prof.at(f, FrameProfiler::Routines), kSpinNs) << f;
        EXPECT_GE(prof.at(f, FrameProfiler::Interface), kSpinNs) << f;
        EXPECT_GE(prof.at(f, FrameProfiler::Other), kSpinNs) << f;
        EXPECT_LT(prof.at(f, FrameProfiler::Navigation), kSpinNs) << f;
        EXPECT_EQ(prof.at(f, FrameProfiler::Autoplay), 0u) << f;
        EXPECT_GE(prof.total(f), 4ull * kSpinNs) << f;
    }

    // A row the caller holds open takes the frame and what the caller charges around it.
    prof.beginRow();
    spin();
    prof.lap(FrameProfiler::Autoplay);
    rt.frame(kFrame60);
    prof.endRow();
    ASSERT_EQ(prof.frames(), 4u);
    EXPECT_GE(prof.at(3, FrameProfiler::Autoplay), kSpinNs);
    EXPECT_GE(prof.at(3, FrameProfiler::Hooks), kSpinNs);

    const FrameProfiler::Stats t = prof.totalStats();
    EXPECT_LE(t.p50, t.p99);
    EXPECT_LE(t.p99, t.max);
    EXPECT_GE(t.max, double(prof.total(3)) / 1000.0);
    EXPECT_EQ(prof.stats(FrameProfiler::Autoplay, 3).p50, double(prof.at(3, FrameProfiler::Autoplay)) / 1000.0);

    rt.setProfiler(nullptr);
    rt.frame(kFrame60);
    EXPECT_EQ(prof.frames(), 4u) << "a detached profile takes no more rows";
    rt.removeSystem(&pointer);
    rt.removeSystem(&plain);
}

}  // namespace
}  // namespace sf::scenetest
