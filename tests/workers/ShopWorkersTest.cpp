// The shipped shops, from the boot scene on: every shop hires its workers through its zones,
// and each hired worker alone (the player standing still) ferries products from its machine's
// output pile to its sales desk, where buyers buy them. A restart brings a hired worker back
// to work with an empty stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shopfloor/Install.h"
#include "core/Enums.h"
#include "core/Events.h"
#include "core/PrefKeys.h"
#include "platform/anim/Animator.h"
#include "platform/sim/Simulation.h"
#include "platform/store/PreferenceStore.h"
#include "production/AddMaterialToMachine.h"
#include "production/GetMaterialFromMachine.h"
#include "production/MachineController.h"
#include "tests/support/TempDir.h"
#include "unlocks/AIAfterBought.h"
#include "unlocks/BuyAITrigger.h"
#include "unlocks/BuyMachines.h"
#include "unlocks/PlaceAfterBought.h"
#include "workers/AIController.h"
#include "workers/AIStakeController.h"

using namespace sf;
using namespace sf::game;

namespace {

// A hiring zone, its worker, and the zones of its chain that come before it.
struct Hire {
    std::string zone;
    std::string worker;
    std::string saveName;
    std::vector<std::string> before;  // save names
};

struct ZoneLink {
    std::string saveName;
    SceneObject* next = nullptr;
};

SceneObject* nextOf(const SceneObject& o) {
    if (auto* p = o.getComponent<PlaceAfterBought>()) return p->nextObjectToBuy.get();
    if (auto* m = o.getComponent<BuyMachines>()) return m->nextObjectToBuy.get();
    if (auto* a = o.getComponent<AIAfterBought>()) return a->nextObjectToBuy.get();
    return nullptr;
}

void collectZones(SceneObject& o, std::map<SceneObject*, ZoneLink>& zones) {
    if (auto* z = o.getComponent<BuyZone>()) zones[&o] = {z->saveName, nextOf(o)};
    for (SceneObject* c : o.children()) collectZones(*c, zones);
}

std::vector<Hire> hiresOf(Runtime& rt) {
    std::map<SceneObject*, ZoneLink> zones;
    for (SceneObject* o : rt.roots()) collectZones(*o, zones);
    std::vector<Hire> out;
    for (auto& [zone, link] : zones) {
        SceneObject* worker = nullptr;
        if (auto* z = zone->getComponent<BuyAITrigger>()) worker = z->AI_.get();
        if (auto* a = zone->getComponent<AIAfterBought>()) worker = a->placeActivate.get();
        if (!worker) continue;
        Hire h{zone->path(), worker->path(), link.saveName, {}};
        for (auto& [other, otherLink] : zones) {
            for (SceneObject* n = otherLink.next; n && n != other; n = zones.count(n) ? zones[n].next : nullptr)
                if (n == zone) {
                    h.before.push_back(otherLink.saveName);
                    break;
                }
        }
        out.push_back(h);
    }
    return out;
}

class ShopWorkers : public ::testing::TestWithParam<int> {
protected:
    // Opens the shop from the boot scene on a save that holds `bought` zones.
    void open(int level, const std::vector<std::string>& bought = {}) {
        app::installGame();
        {
            std::string message;
            auto p = PreferenceStore::openFile(save.at("prefs.db"), &message);
            p->setInt(PrefKeys::Level, level);
            p->setInt(PrefKeys::Score, 20000);
            p->setInt(PrefKeys::baslangicpara, 1);
            for (const std::string& key : bought) p->setInt(key, 1);
        }
        SimOptions o;
        o.session.prefsFile = save.at("prefs.db");
        sim = std::make_unique<Simulation>(o);
        ASSERT_EQ(sim->setup(), 0);
        ASSERT_TRUE(stepUntil([&] { return rt().findByPath("Player") != nullptr; }, 10)) << "the shop never opened";
            frames(180);  // past the loading screen and the replayed purchases
    }
    void TearDown() override { sim.reset(); }

    Runtime& rt() { return sim->runtime(); }
    PreferenceStore& prefs() { return sim->session().prefs(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    template <class F>
    bool stepUntil(F pred, float maxSeconds) {
        for (int i = 0; i < int(maxSeconds * 60); ++i) {
            if (pred()) return true;
            step();
        }
        return pred();
    }
    // One frame, keeping every hired worker's machine stocked with dirty items as a player
    // would, and counting what workers unload.
    void step() {
        for (Tracked& t : tracked) {
            SceneObject* w = t.worker.get();
            if (!w) continue;
            auto* route = w->getComponent<AIController>();
            auto* station = route ? route->machineController.get() : nullptr;
            auto* machine = station ? dynamic_cast<MachineController*>(station->machineController.get()) : nullptr;
            if (machine && machine->convertedMaterials.size() < 2) {
                AddMaterialToMachine* input = machine->_addMaterialToMachine.get();
                const std::string kind = input && input->levelMachine == DirtyItems::item2 ? "item2" : "item1";
                Template& tp = sim->session().content().loadTemplate("templates/production/" + kind + "_dirty.json", rt());
                Vec3 at = machine->object().position() + Vec3{0, 0.6f, 0};
                machine->convertedMaterials.push_back(rt().instantiate(tp, at, Quat{}));
            }
            const size_t carried = w->getComponent<AIStakeController>()->stackedMaterials.size();
            if (carried < t.carried) t.unloaded += int(t.carried - carried);
            t.carried = carried;
        }
        sim->step();
    }

    struct Tracked {
        Ref<SceneObject> worker;
        size_t carried = 0;
        int unloaded = 0;
    };

    test::TempDir save{"sf_shop_workers"};
    std::unique_ptr<Simulation> sim;
    std::vector<Tracked> tracked;
};

TEST_P(ShopWorkers, HiredThroughTheirZonesTheyFerryProductsAlone) {
    const int level = GetParam();
    open(level);
    std::vector<Hire> hires = hiresOf(rt());
    const size_t expected = level == 4 ? 2 : 1;
    ASSERT_GE(hires.size(), expected) << "shop " << level << " hires no worker through a zone";

    // Every zone of a chain before its hiring zones is bought already; the hiring zones are
    // bought here, in chain order.
    std::sort(hires.begin(), hires.end(), [](const Hire& a, const Hire& b) { return a.before.size() < b.before.size(); });
    std::vector<std::string> bought;
    for (const Hire& h : hires)
        for (const std::string& key : h.before)
            if (std::none_of(hires.begin(), hires.end(), [&](const Hire& o) { return o.saveName == key; })) bought.push_back(key);
    sim.reset();
    open(level, bought);

    SceneObject* player = rt().findByPath("Player");
    const Vec3 start = player->position();
    int sold = 0;
    int sub = Events::ProductSelled.subscribe([&](ProductSellDesk*) { ++sold; });
    for (const Hire& h : hires) {
        SceneObject* worker = rt().findByPath(h.worker);
        ASSERT_TRUE(worker) << h.worker;
        Animator* anim = worker->getComponentInChildren<Animator>(true);
        ASSERT_TRUE(anim);
        EXPECT_TRUE(!worker->activeInHierarchy() || anim->currentStateName() == "Waiting") << h.worker;
        SceneObject* zone = rt().findByPath(h.zone);
        ASSERT_TRUE(stepUntil([&] { return zone && zone->activeInHierarchy(); }, 10)) << h.zone << " never opened";
        player->setPosition(zone->position());
        ASSERT_TRUE(stepUntil([&] { return prefs().hasKey(h.saveName); }, 30)) << h.saveName << " was never bought";
        player->setPosition(start);
        ASSERT_TRUE(stepUntil([&] { return anim->running() && anim->currentStateName() != "Waiting"; }, 2)) << h.worker;
        tracked.push_back({worker});
    }
    for (int i = 0; i < 4 * 60 * 60; ++i) step();
    Events::ProductSelled.unsubscribe(sub);
    int unloaded = 0;
    for (const Tracked& t : tracked) {
        EXPECT_GT(t.unloaded, 12) << t.worker->path();
        std::printf("%s unloaded %d in four minutes\n", t.worker->path().c_str(), t.unloaded);
        unloaded += t.unloaded;
    }
    // The buyers take them: at most a few per desk are still on it or being handed over.
    EXPECT_GE(sold, unloaded - 4 * int(tracked.size()));

    // A restart: the zone hires the worker again and it starts with an empty stack.
    tracked.clear();
    sim.reset();
    open(level);
    for (const Hire& h : hires) {
        SceneObject* w = rt().findByPath(h.worker);
        ASSERT_TRUE(w && w->activeInHierarchy()) << h.worker;
        EXPECT_NE(w->getComponentInChildren<Animator>()->currentStateName(), "Waiting") << h.worker;
        tracked.push_back({w});
    }
    for (int i = 0; i < 60 * 60; ++i) step();
    for (const Tracked& t : tracked) EXPECT_GT(t.unloaded, 5) << t.worker->path();
}

INSTANTIATE_TEST_SUITE_P(Shops, ShopWorkers, ::testing::Values(2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

}  // namespace
