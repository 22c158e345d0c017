/*
 * Checks that a pulse is counted, traced and passed on to an attached device, and that each
 * runtime has its own counts. Haptics::of finds the runtime's instance, whether it was created on
 * demand or added beforehand as a system. Pulses go through that instance, and the tests read the
 * results from its counters, the recording device and the captured trace.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/services/Haptics.h"
#include "tests/platform/services/ServicesTestSupport.h"

using namespace sf;
using namespace sf::servicestest;

namespace {
struct RecordingDevice : HapticDevice {
    std::vector<int> rumbles;
    void rumble(int ms) override { rumbles.push_back(ms); }
};
}  // namespace

TEST(Haptics, PulsesAreTracedCountedAndForwarded) {
    Runtime rt;
    std::string trace;
    rt.trace().captureTo(&trace);
    Haptics& h = Haptics::of(rt);
    EXPECT_EQ(&Haptics::of(rt), &h);  // one per runtime
    EXPECT_EQ(rt.system<Haptics>(), &h);

    EXPECT_TRUE(h.pulse(40));  // no device yet: still traced and counted
    RecordingDevice device;
    h.setDevice(&device);
    rt.frame(1.f / 60);
    EXPECT_TRUE(h.pulse(15));
    EXPECT_FALSE(h.pulse(0));
    EXPECT_FALSE(h.pulse(-5));
    // The device is declared after the runtime and so destroyed before it; detaching leaves no
    // pointer to a dead object.
    h.setDevice(nullptr);

    EXPECT_EQ(h.pulseCount(), 2);
    EXPECT_EQ(h.totalMilliseconds(), 55);
    EXPECT_EQ(h.lastPulseMilliseconds(), 15);
    // The 40 ms pulse came before the device was attached, so it adds to the total (40 + 15 = 55)
    // but not here.
    EXPECT_EQ(device.rumbles, std::vector<int>({15}));
    auto lines = ofKind(jsonLines(trace), "haptic");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["ms"], 40);
    EXPECT_EQ(lines[0]["frame"], 0);
    EXPECT_EQ(lines[1]["ms"], 15);
    EXPECT_EQ(lines[1]["frame"], 1);
}

TEST(Haptics, TheSessionsInstanceIsTheOneFound) {
    Runtime rt;
    std::unique_ptr<RuntimeSystem> installed = makeHaptics(rt);
    rt.addSystem(installed.get());
    EXPECT_EQ(&Haptics::of(rt), installed.get());
    Haptics::of(rt).pulse(30);
    EXPECT_EQ(static_cast<Haptics*>(installed.get())->pulseCount(), 1);
    // Another runtime has its own.
    Runtime other;
    EXPECT_NE(&Haptics::of(other), installed.get());
    EXPECT_EQ(Haptics::of(other).pulseCount(), 0);
    // The unique_ptr keeps ownership and dies before the runtime, so the raw pointer is taken out
    // first.
    rt.removeSystem(installed.get());
}

TEST(Haptics, ANewRuntimeStartsWithNoPulses) {
    // Runtimes made one after another may share an address; counts must not carry over.
    for (int i = 0; i < 3; ++i) {
        auto rt = std::make_unique<Runtime>();
        EXPECT_EQ(Haptics::of(*rt).pulseCount(), 0) << i;
        Haptics::of(*rt).pulse(10);
    }
}
