#pragma once
// A shipped shop scene opened on its own through the Simulation class, on the project's
// content, with every facility and game type installed. No boot scene runs, so a stand-in
// wallet answers the level's ScoreAdded as the boot's would: income times 5, spending exact,
// "Score" saved at once. `restart()` closes the session and opens the scene again on the same
// save file, as a player quitting and starting the game again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/shopfloor/Install.h"
#include "core/Events.h"
#include "core/PrefKeys.h"
#include "platform/scene/Runtime.h"
#include "platform/sim/Simulation.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace sf::test {

class ShippedShop : public ::testing::Test {
protected:
    static constexpr int kFirstShop = 2;  // build index of the first shop

    // `prepare` may write preferences first (an earlier run's save).
    void open(int scene = kFirstShop, const std::function<void(PreferenceStore&)>& prepare = {}) {
        app::installGame();
        scene_ = scene;
        SimOptions o;
        o.session.prefsFile = save_.at("prefs.db");
        o.scene = scene;
        if (prepare) {
            // Written before the scene opens, so its components see them when created.
            std::string note;
            auto store = PreferenceStore::openFile(o.session.prefsFile, &note);
            ASSERT_TRUE(store);
            prepare(*store);
        }
        sim = std::make_unique<Simulation>(o);
        ASSERT_EQ(sim->setup(), 0);
        if (!wallet_)
            wallet_ = game::Events::ScoreAdded.subscribe([this](int a) {
                PreferenceStore& p = prefs();
                p.setInt(game::PrefKeys::Score, p.getInt(game::PrefKeys::Score) + (a > 0 ? a * 5 : a));
            });
    }
    void restart() {
        sim.reset();
        open(scene_);
    }
    void TearDown() override {
        if (wallet_) game::Events::ScoreAdded.unsubscribe(wallet_);
        wallet_ = 0;
        sim.reset();
    }

    Runtime& rt() { return sim->runtime(); }
    PreferenceStore& prefs() { return sim->session().prefs(); }
    int balance() { return prefs().getInt(game::PrefKeys::Score); }
    void setBalance(int v) { prefs().setInt(game::PrefKeys::Score, v); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) sim->step();
    }
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // Sets the player down at a floor point; its triggers see it at the next physics steps.
    void placePlayer(Vec3 p) { rt().findByPath("Player")->setPosition(p); }

    std::unique_ptr<Simulation> sim;

private:
    TempDir save_{"sf_shop"};
    int scene_ = kFirstShop;
    int wallet_ = 0;
};

}  // namespace sf::test
