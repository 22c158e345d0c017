#pragma once
// The shipped game run headless from the boot scene, on a save file in a temporary folder, so
// that a test can stop a run at any moment and start the next one on the same save.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shopfloor/Install.h"
#include "core/Events.h"
#include "core/UIManager.h"
#include "platform/sim/Simulation.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace sf::test {

class ShippedGame : public ::testing::Test {
protected:
    // A run on the save; `prepare` may write entries before the first frame (an earlier run's
    // save) and change loaded components. Plays until the level scene is open.
    void start(const std::function<void()>& prepare = {}) {
        app::installGame();
        sim.reset();
        SimOptions o;
        o.session.prefsFile = dir.at("prefs.db");
        o.session.seed = seed;
        sim = std::make_unique<Simulation>(o);
        ASSERT_EQ(sim->setup(), 0);
        if (prepare) prepare();
        runFor(3.5);
        ASSERT_GE(rt().activeSceneIndex(), 2);
    }
    void TearDown() override { sim.reset(); }

    Runtime& rt() { return sim->runtime(); }
    PreferenceStore& prefs() { return sim->session().prefs(); }
    SceneObject* find(const char* path) { return rt().findByPath(path); }
    template <class T>
    T* get(const char* path) {
        SceneObject* o = find(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    void runFor(double seconds) {
        double end = rt().time() + seconds;
        while (rt().time() + 1e-6 < end) sim->step();
    }
    // What the last zone of a shop does: the level flow counts the level, then the event.
    void completeLevel() {
        game::Managers::UIManager::Instance->LevelCompleted();
        game::Events::LevelCompletedEvent.raise();
    }

    TempDir dir{"sf_guidance"};
    uint64_t seed = 1;
    std::unique_ptr<Simulation> sim;
};

}  // namespace sf::test
