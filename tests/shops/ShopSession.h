#pragma once
// A shipped shop opened the way a player opens it: the boot scene with a save whose level
// counter names the shop (and whatever else `prepare` writes), on the project's content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/shopfloor/Install.h"
#include "core/PrefKeys.h"
#include "platform/sim/Simulation.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace sf::shoptest {

inline std::string shippedContent() {
    const char* src = std::getenv("SF_SOURCE_DIR");
    return std::string(src ? src : ".") + "/content";
}

// The first frames open the boot scene, then the shop; `prepare` writes to the save first.
inline std::unique_ptr<Simulation> openShop(test::TempDir& dir, int buildIndex, double seconds,
                                            const std::function<void(PreferenceStore&)>& prepare = {}) {
    app::installGame();
    const std::string save = dir.at("prefs.db");
    {
        std::string message;
        auto prefs = PreferenceStore::openFile(save, &message);
        EXPECT_TRUE(prefs) << message;
        if (!prefs) return nullptr;
        prefs->setInt(game::PrefKeys::Level, buildIndex);
        if (prepare) prepare(*prefs);
    }
    SimOptions o;
    o.session.contentDir = shippedContent();
    o.session.prefsFile = save;
    o.seconds = seconds;
    auto sim = std::make_unique<Simulation>(o);
    EXPECT_EQ(sim->setup(), 0);
    return sim;
}

// Steps until the shop is open (its scene is the active one and has had its first frame).
inline bool stepIntoShop(Simulation& sim, int buildIndex) {
    for (int i = 0; i < 600; ++i) {
        sim.step();
        if (sim.runtime().activeSceneIndex() == buildIndex) {
            sim.step();
            return true;
        }
    }
    return false;
}

}  // namespace sf::shoptest
