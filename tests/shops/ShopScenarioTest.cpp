// Ten game minutes of autoplay on each shipped shop, from a save that opens that shop, watched
// frame by frame for what a player would notice: customers that never leave, a desk that stops
// buying, a tutorial arrow that stays up after its step, a customer waiting with its back to the
// desk, an arrow spinning too fast to read, customers coming in brushing past those going out at
// the door. A new shop is one more build index in the list below.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/Autoplayer.h"
#include "core/Events.h"
#include "core/UISecondManager.h"
#include "guidance/TutorialController.h"
#include "platform/anim/Animator.h"
#include "platform/world/Collider.h"
#include "player/RotateAround.h"
#include "tests/shops/ShopSession.h"
#include "trade/BuyProductFromCustomer.h"
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerSellerController.h"
#include "trade/ProductRecieveDesk.h"
#include "trade/ProductSellDesk.h"

namespace sf::shoptest {
namespace {

using namespace sf::game;

// Closer than this to its exit point counts as having walked out (customers leaving together
// stand around it).
constexpr float kAtExit = 1.0f;
// A waiting customer may face away from its desk by at most this much.
constexpr float kFacingTolerance = 10;
// The walk-to-slot state turns the customer as it hands over to the waiting state, which
// blends in over 0.1 s.
constexpr double kSettle = 0.15;
// Calm: an arrow turns at most half a turn a second.
constexpr float kArrowDegreesPerSecond = 180;

float floorDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float yawBetween(Vec3 a, Vec3 b) {
    float d = std::atan2(a.x, a.z) - std::atan2(b.x, b.z);
    d = std::remainder(d, 2 * kPi);
    return std::abs(d) * kRadToDeg;
}

float turnBetween(Quat a, Quat b) {
    float c = std::min(1.f, std::abs(dot(a, b)));
    return 2 * std::acos(c) * kRadToDeg;
}

struct Customer {
    Ref<SceneObject> object;
    bool seller = true;
    double servedAt = -1;
    float closestToExit = 1e9f;
    bool queued = false;  // has reached a queue slot at least once
    std::string name;
};

// Near the customers' entrance: within this of their spawn point, the middle point they leave
// through or their exit point (the street outside, the doorway and the floor just inside).
constexpr float kNearDoor = 3.0f;

// The closest that a customer on its way in came to a served one on its way out, both near
// the entrance of their kind.
struct DoorPass {
    float closest = 1e9f;
    double at = -1;
    std::string arriving, leaving;
    Vec3 where;
};

// Watches the shop after every frame and keeps one line per fault it sees (the first few of
// each kind).
class Watcher {
public:
    explicit Watcher(Runtime& rt) : rt_(rt) {
        bought_ = Events::ProductBought.subscribe([this](ProductRecieveDesk* d) {
            if (d) ++purchases_[d->object().path()];
        });
    }
    ~Watcher() { Events::ProductBought.unsubscribe(bought_); }

    void afterFrame() {
        const double t = rt_.time();
        // Customers gone since the last frame (before their handles are reused).
        for (auto it = customers_.begin(); it != customers_.end();) {
            if (it->second.object.get()) {
                ++it;
                continue;
            }
            const Customer& c = it->second;
            if (c.servedAt >= 0 && c.closestToExit >= kAtExit)
                note(exitFaults_, c.name + " served at " + std::to_string(c.servedAt) + " s was destroyed " +
                                      std::to_string(c.closestToExit) + " from its exit point");
            it = customers_.erase(it);
        }
        UISecondManager* anchors = UISecondManager::instance.get();
        std::vector<SceneObject*> seen;
        rt_.forEachObject([&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            auto* s = o.getComponent<CustomerSellerController>();
            auto* b = o.getComponent<CustomerBuyerController>();
            if (s || b) seen.push_back(&o);
            if (auto* r = o.getComponent<game::RotateAround>()) watchArrow(o, *r);
        });
        for (SceneObject* o : seen) {
            Customer& c = customers_[o->handleIndex()];
            if (c.object.get() != o) c = Customer{Ref<SceneObject>(o), o->getComponent<CustomerSellerController>() != nullptr, -1, 1e9f, false, o->path()};
            auto* s = o->getComponent<CustomerSellerController>();
            auto* b = o->getComponent<CustomerBuyerController>();
            bool served = s ? s->isProductSelled : b->isProductBought;
            if (served && c.servedAt < 0) {
                c.servedAt = t;
                ++served_;
            }
            if (Animator* a = animatorOf(*o); a && a->isInState("OnTheLine")) c.queued = true;
            if (served && anchors) {
                SceneObject* exit = c.seller ? anchors->exitPointForCustomer.get() : anchors->exitPointForCustomerBuyerCustomer.get();
                if (exit) c.closestToExit = std::min(c.closestToExit, floorDistance(o->position(), exit->position()));
            }
            watchFacing(*o, s, b);
        }
        if (anchors) watchDoor(seen, *anchors);
        if (t >= nextStepCheck_) {
            nextStepCheck_ = t + 0.1;
            watchSteps();
        }
    }

    // At the end: every receiving desk that bought once kept buying.
    void finish() {
        rt_.forEachObject([&](SceneObject& o) {
            auto* d = o.getComponent<ProductRecieveDesk>();
            if (!d || !o.activeInHierarchy()) return;
            const int n = purchases_[o.path()];
            auto* spot = o.find("BuySpot");
            auto* box = spot ? spot->getComponent<BoxCollider>() : nullptr;
            if (n > 0 && n < 3) note(deskFaults_, o.path() + " bought only " + std::to_string(n) + " times");
            if (n > 0 && (!box || !box->enabled())) note(deskFaults_, o.path() + "'s buying spot is switched off at the end");
        });
    }

    std::string exitFaults() const { return join(exitFaults_); }
    std::string deskFaults() const { return join(deskFaults_); }
    std::string arrowFaults() const { return join(arrowFaults_); }
    std::string facingFaults() const { return join(facingFaults_); }
    int purchasesAt(const std::string& desk) const {
        auto it = purchases_.find(desk);
        return it == purchases_.end() ? 0 : it->second;
    }
    int customersServed() const { return served_; }
    const DoorPass& doorPass(bool sellers) const { return door_[sellers ? 0 : 1]; }

private:
    static Animator* animatorOf(SceneObject& o) {
        for (int i = 0; i < o.childCount(); ++i)
            if (auto* a = o.child(i)->getComponent<Animator>()) return a;
        return nullptr;
    }

    // Pairs of one kind near its entrance: one not served and not yet in the queue, one served.
    void watchDoor(const std::vector<SceneObject*>& seen, UISecondManager& anchors) {
        for (int kind = 0; kind < 2; ++kind) {
            const bool sellers = kind == 0;
            const SceneObject* points[] = {
                sellers ? anchors.customerInstantiatePos.get() : anchors.customerBuyerInstantiatePos.get(),
                sellers ? anchors.exitMiddlePoint.get() : anchors.exitMiddlePointBuyerCustomer.get(),
                sellers ? anchors.exitPointForCustomer.get() : anchors.exitPointForCustomerBuyerCustomer.get()};
            auto nearDoor = [&](const SceneObject& o) {
                for (const SceneObject* p : points)
                    if (p && floorDistance(o.position(), p->position()) <= kNearDoor) return true;
                return false;
            };
            for (SceneObject* in : seen) {
                const Customer& a = customers_[in->handleIndex()];
                if (a.seller != sellers || a.servedAt >= 0 || a.queued || !nearDoor(*in)) continue;
                for (SceneObject* out : seen) {
                    const Customer& l = customers_[out->handleIndex()];
                    if (l.seller != sellers || l.servedAt < 0 || !nearDoor(*out)) continue;
                    const float d = floorDistance(in->position(), out->position());
                    DoorPass& p = door_[kind];
                    if (d < p.closest) p = DoorPass{d, rt_.time(), a.name, l.name, (in->position() + out->position()) * 0.5f};
                }
            }
        }
    }

    void watchFacing(SceneObject& o, CustomerSellerController* s, CustomerBuyerController* b) {
        Animator* anim = animatorOf(o);
        const bool waiting = anim && anim->isInState("OnTheLine");
        double& since = waitingSince_[o.handleIndex()];
        if (!waiting) {
            since = -1;
            return;
        }
        if (since < 0) since = rt_.time();
        if (rt_.time() - since < kSettle) return;
        SceneObject* slot = s ? s->target.get() : b->target.get();
        Component* desk = s ? static_cast<Component*>(s->prd.get()) : static_cast<Component*>(b->psd.get());
        if (!slot || !desk) return;
        // Waiting in the queue: not served yet, its target one of the desk's slots.
        const std::vector<Ref<SceneObject>>& slots = s ? s->prd->waitTransforms : b->psd->waitTransforms;
        if ((s ? s->isProductSelled : b->isProductBought) || std::find(slots.begin(), slots.end(), Ref<SceneObject>(slot)) == slots.end())
            return;
        Vec3 toDesk = desk->object().position() - slot->position();
        Vec3 facing = o.rotation() * Vec3{0, 0, 1};
        float off = yawBetween(facing, toDesk);
        if (off > kFacingTolerance)
            note(facingFaults_, o.path() + " waits at " + slot->path() + " facing " + std::to_string(off) +
                                    " degrees away from its desk at t = " + std::to_string(rt_.time()));
    }

    void watchArrow(SceneObject& o, const game::RotateAround&) {
        auto& last = arrowTurn_[o.handleIndex()];
        Quat now = o.rotation();
        if (last.second >= 0 && rt_.deltaTime() > 0) {
            float rate = turnBetween(last.first, now) / rt_.deltaTime();
            if (rate > kArrowDegreesPerSecond * 1.01f)
                note(arrowFaults_, o.path() + " turns at " + std::to_string(int(rate)) + " degrees/s");
        }
        last = {now, rt_.time()};
    }

    // A step that is done has hidden its arrows for good.
    void watchSteps() {
        PreferenceStore* prefs = rt_.prefs();
        if (!prefs) return;
        rt_.forEachObject([&](SceneObject& o) {
            auto* step = o.getComponent<TutorialController>();
            if (!step || !prefs->hasKey(o.name())) return;
            for (const EventCall& call : step->a.calls) {
                const bool* on = std::get_if<bool>(&call.argument);
                if (!call.operation || call.operation->name != "SetActive" || !on || *on) continue;
                auto* arrow = dynamic_cast<SceneObject*>(call.target.get());
                if (arrow && arrow->activeSelf())
                    note(arrowFaults_, arrow->path() + " is shown after its step " + o.name() + " is done, at t = " +
                                           std::to_string(rt_.time()));
            }
        });
    }

    static void note(std::vector<std::string>& list, const std::string& line) {
        if (list.size() < 5) list.push_back(line);
    }
    static std::string join(const std::vector<std::string>& lines) {
        std::ostringstream out;
        for (const std::string& l : lines) out << l << "\n";
        return out.str();
    }

    Runtime& rt_;
    int bought_ = 0;
    int served_ = 0;
    double nextStepCheck_ = 0;
    std::map<uint32_t, Customer> customers_;
    DoorPass door_[2];
    std::map<uint32_t, double> waitingSince_;
    std::map<uint32_t, std::pair<Quat, double>> arrowTurn_;
    std::map<std::string, int> purchases_;
    std::vector<std::string> exitFaults_, deskFaults_, arrowFaults_, facingFaults_;
};

class ShippedShop : public ::testing::TestWithParam<int> {};

TEST_P(ShippedShop, TenMinutesOfAutoplayPlayRight) {
    const int shop = GetParam();
    test::TempDir dir;
    std::unique_ptr<Simulation> sim = openShop(dir, shop, 600);
    ASSERT_TRUE(sim);
    Runtime& rt = sim->runtime();
    autoplay::Autoplayer player(rt);
    player.addShopTasks();
    Watcher watcher(rt);
    sim->beforeFrame = [&](Simulation&) { player.beforeFrame(); };
    sim->afterFrame = [&](Simulation&) {
        player.afterFrame();
        if (rt.activeSceneIndex() == shop) watcher.afterFrame();
    };
    ASSERT_EQ(sim->runFrames(), 0);
    sim->beforeFrame = nullptr;
    sim->afterFrame = nullptr;
    ASSERT_EQ(rt.activeSceneIndex(), shop);
    watcher.finish();
    player.detach();

    // The shop was played: the loop ran many times.
    EXPECT_GT(player.current().productsSold, 60) << player.summary();
    EXPECT_EQ(watcher.exitFaults(), "") << "served customers that never walked out";
    EXPECT_EQ(watcher.deskFaults(), "") << "receiving desks that stopped buying";
    EXPECT_EQ(watcher.arrowFaults(), "") << "tutorial arrows";
    EXPECT_EQ(watcher.facingFaults(), "") << "customers waiting turned away from their desk";
    // Customers coming in and served ones going out keep apart at the entrance: they come in on
    // one side of the doorway and leave on the other, and the spawn and exit points stand well
    // apart on the street. In the second and third shops the second receiving desk's sellers and
    // the second sales desk's buyers cross the way out once inside, where the crowd's avoidance
    // only keeps the two bodies (0.3 m radius) from overlapping.
    struct Apart {
        int shop;
        float sellers, buyers;
    };
    const Apart apart[] = {{2, 1.2f, 1.6f}, {3, 0.6f, 0.6f}, {4, 0.6f, 0.6f}};
    for (const Apart& a : apart) {
        if (a.shop != shop) continue;
        for (bool sellers : {true, false}) {
            const DoorPass& p = watcher.doorPass(sellers);
            std::printf("%s: closest approach at the entrance %.2f m at t = %.1f around (%.1f, %.1f)\n",
                        sellers ? "sellers" : "buyers", double(p.closest), p.at, double(p.where.x), double(p.where.z));
            EXPECT_GE(p.closest, sellers ? a.sellers : a.buyers)
                << (sellers ? "sellers" : "buyers") << " bunch at the entrance at t = " << p.at << ": " << p.arriving
                << " coming in, " << p.leaving << " going out";
        }
    }
}

// Build indices of the shipped shops.
INSTANTIATE_TEST_SUITE_P(Shops, ShippedShop, ::testing::Values(2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return "Scene" + std::to_string(i.param); });

}  // namespace
}  // namespace sf::shoptest
