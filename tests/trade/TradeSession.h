#pragma once
// The test shop (tests/trade/content over the shipped content) run headless through the Simulation class, with the
// runtime's facilities and the game's trade types installed, and a stand-in for the boot
// scene's wallet (the level's UISecondManager raises ScoreAdded; no UIManager runs here):
// income is multiplied by 5, spending is exact, "Score" is saved each time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/shopfloor/Install.h"
#include "core/CoreTypes.h"
#include "core/Events.h"
#include "core/PrefKeys.h"
#include "platform/sim/Simulation.h"
#include "platform/store/PreferenceStore.h"

namespace sf::tradetest {

inline void installOnce() { app::installGame(); }

class TradeShop : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;

    // Opens the shop; `prepare` may write preferences first (an earlier run's save).
    void open(const std::function<void(PreferenceStore&)>& prepare = {}) {
        installOnce();
        SimOptions o;
        // The test floor and its desks over the shipped templates and animations.
        o.session.contentDir = std::string(std::getenv("SF_SOURCE_DIR")) + "/content";
        o.session.overlayDir = std::string(std::getenv("SF_SOURCE_DIR")) + "/tests/trade/content";
        o.scene = 0;
        sim = std::make_unique<Simulation>(o);
        ASSERT_EQ(sim->setup(), 0);
        if (prepare) prepare(prefs());
        wallet = game::Events::ScoreAdded.subscribe([this](int a) {
            PreferenceStore& p = prefs();
            p.setInt(game::PrefKeys::Score, p.getInt(game::PrefKeys::Score) + (a > 0 ? a * 5 : a));
        });
    }
    void TearDown() override {
        if (wallet) game::Events::ScoreAdded.unsubscribe(wallet);
        wallet = 0;
        sim.reset();
    }

    Runtime& rt() { return sim->runtime(); }
    PreferenceStore& prefs() { return sim->session().prefs(); }
    int balance() { return prefs().getInt(game::PrefKeys::Score); }
    SceneObject* find(const char* path) { return rt().findByPath(path); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) sim->step();
    }
    // Steps until pred holds; false after `maxSeconds` of game time.
    template <class F>
    bool stepUntil(F pred, float maxSeconds) {
        for (int i = 0; i < int(maxSeconds * 60); ++i) {
            if (pred()) return true;
            sim->step();
        }
        return pred();
    }
    void place(const char* path, Vec3 p) { find(path)->setPosition(p); }

    std::unique_ptr<Simulation> sim;
    int wallet = 0;
};

}  // namespace sf::tradetest
