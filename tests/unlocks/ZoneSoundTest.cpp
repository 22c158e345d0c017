// A zone being paid ticks, spaced and climbing in pitch; the zone that completes the level
// sounds the fanfare. The zone world gets the shipped sounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/unlocks/ZoneWorld.h"

using namespace sf;
using namespace sf::unlocktest;

namespace {

// The parse is told not to throw, so a line that is not valid JSON yields a value that fails the
// object check and is skipped. An object without a kind or name compares as null and is skipped
// too.
std::vector<nlohmann::json> sounds(const std::string& trace, const std::string& name) {
    std::vector<nlohmann::json> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j["kind"] == "sound" && j["name"] == name) out.push_back(j);
    }
    return out;
}

TEST(ZoneSounds, PayingTicksAreSpacedAndClimbAndTheLastZoneSoundsTheFanfare) {
    const char* src = std::getenv("SF_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    ZoneWorld w;
    // Copies into the content directory that the world's constructor has already filled, and
    // before the simulation starts on it.
    std::filesystem::copy(std::filesystem::path(src) / "content/sounds", w.dir.at("content/sounds"));
    w.start(1000);
    ASSERT_EQ(w.setupStatus, 0);
    w.enter("A");
    w.runFor(4);
    ASSERT_TRUE(w.prefs().hasKey("zoneA"));
    const auto ticks = sounds(w.trace, "zone");
    ASSERT_GE(ticks.size(), 4u);
    for (size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i]["t"].get<double>() - ticks[i - 1]["t"].get<double>(), 0.08 - 1e-6);
        // Neighbouring ticks may share a pitch, so this only rules out a fall; the climb itself is
        // checked between the first and the fourth tick.
        EXPECT_GE(ticks[i]["pitch"].get<double>(), ticks[i - 1]["pitch"].get<double>());
    }
    EXPECT_GT(ticks[3]["pitch"].get<double>(), ticks[0]["pitch"].get<double>());
    // A is bought by now but leads on to B, so its purchase must not sound the fanfare.
    EXPECT_TRUE(sounds(w.trace, "fanfare").empty());

    w.runFor(1.5);  // B is revealed
    w.enter("B");
    w.runFor(6);
    ASSERT_TRUE(w.prefs().hasKey("zoneB"));
    EXPECT_EQ(sounds(w.trace, "fanfare").size(), 1u);
}

}  // namespace
