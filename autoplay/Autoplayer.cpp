#include "autoplay/Autoplayer.h"

#include "autoplay/Reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autoplay/BuyFromSellerTask.h"
#include "autoplay/BuyZoneTask.h"
#include "autoplay/NextShopTask.h"
#include "autoplay/TrashTask.h"
#include "autoplay/UpgradeTask.h"
#include "autoplay/CollectMoneyTask.h"
#include "autoplay/PickUpAtMachineTask.h"
#include "autoplay/PickUpAtReceivingPileTask.h"
#include "autoplay/UnloadAtMachineTask.h"
#include "autoplay/UnloadAtSalesDeskTask.h"
#include "autoplay/WayAround.h"
#include "core/Events.h"
#include "core/TagManager.h"
#include "core/UIManager.h"
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerSellerController.h"
#include "player/PlayerMovement.h"
#include "player/PlayerStackController.h"
#include "platform/world/NavSystem.h"
#include "unlocks/BuyZone.h"

namespace sf::autoplay {

namespace {
// Work is chosen again this often, and a path is planned again this often while walking.
constexpr double kChoosePeriod = 0.25;
constexpr double kReplanPeriod = 0.5;
// The task being done keeps this much extra priority, so that nearly equal work does not make
// the player turn back and forth.
constexpr float kStickiness = 4;
// Standing inside an on-entry station this long with nothing happening: step out and back in.
// Longer than one pick-up jump (0.2 s) or unloading step (0.12 s) with the reseat tween.
constexpr double kPatience = 0.8;
// The player's body must be clear of a zone by this much to have left it (its radius plus).
constexpr float kLeaveMargin = 0.55f;
// Path corners closer than this count as reached.
constexpr float kCornerReached = 0.25f;
// Walking to a goal this long without getting closer by kCloser: something (a line of
// customers waiting at a desk nobody serves) walls it off for now. It is left alone for
// kGiveUpFor seconds and other work is done meanwhile.
constexpr double kGiveUpAfter = 3;
constexpr float kCloser = 0.2f;
constexpr double kGiveUpFor = 12;
// Moving this far from where the player last stood counts as moving (units); less is standing
// still, even when pushing against something jiggles the body.
constexpr float kStillRadius = 0.15f;
// Walking for this long and getting less far than this means something is in the way.
constexpr double kBlockedAfter = 0.6;
constexpr float kBlockedDistance = 0.2f;
// A detour is given up after this long.
constexpr double kDetourSeconds = 3;

// Customers standing or walking on the floor, as the person sees them: in scene order, or
// (for a reading that only counts them) in no particular order, which spares the scene-order
// sort.
void customerPositions(Runtime& rt, std::vector<Vec3>& out, bool sceneOrder = true) {
    ReadingList<Component*> found_;
    ReadingList<game::CustomerSellerController*> sellers_;
    ReadingList<game::CustomerBuyerController*> buyers_;
    auto& found = found_.items;
    auto& sellers = sellers_.items;
    auto& buyers = buyers_.items;
    rt.activeComponentsOf<game::CustomerSellerController>(sellers);
    rt.activeComponentsOf<game::CustomerBuyerController>(buyers);
    found.insert(found.end(), sellers.begin(), sellers.end());
    found.insert(found.end(), buyers.begin(), buyers.end());
    std::erase_if(found, [](Component* c) { return !c->object().activeInHierarchy(); });
    if (sceneOrder)
        std::sort(found.begin(), found.end(),
                  [&rt](Component* a, Component* b) { return rt.inSceneOrder(a->object(), b->object()); });
    else
        std::sort(found.begin(), found.end(), [](Component* a, Component* b) { return &a->object() < &b->object(); });
    out.clear();
    const SceneObject* last = nullptr;
    for (Component* c : found) {
        if (&c->object() == last) continue;  // a customer with both parts counts once
        last = &c->object();
        out.push_back(last->position());
    }
}

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

void offerZone(std::optional<Proposal>& best, const View& view, const Zone& zone, float priority,
               GoalLabel label, bool onEntry, bool waiting) {
    priority -= kPriorityPerUnit * floorDistance(view.player.position(), zone.center);
    if (best && priority <= best->priority) return;
    Proposal p;
    p.priority = priority;
    p.goal.point = zone.center;
    p.goal.zone = zone;
    p.goal.onEntry = onEntry;
    p.goal.waiting = waiting;
    p.goal.label = label;
    best = std::move(p);
}

void StationOffers::offer(const View& view, const SceneObject& station, const Zone& zone, float priority,
                          GoalLabel label, bool onEntry, bool waiting) {
    const float p = priority - kPriorityPerUnit * floorDistance(view.player.position(), zone.center);
    if (best_ && (p < best_->priority || (p == best_->priority && !view.rt.inSceneOrder(station, *station_)))) return;
    // offerZone with no best yet takes any priority: the same walk, worked out the same way.
    best_.reset();
    offerZone(best_, view, zone, priority, label, onEntry, waiting);
    station_ = &station;
}

Autoplayer::Autoplayer(Runtime& rt) : rt_(rt) {
    samples_.reserve(128);  // two hours of one a minute before the list grows in play
    using game::Events;
    subscriptions_[0] = Events::ProductBought.subscribe([this](game::ProductRecieveDesk*) { ++itemsBought_; });
    subscriptions_[1] = Events::ProductSelled.subscribe([this](game::ProductSellDesk*) { ++productsSold_; });
    // Every collected note adds 1 to the wallet, one event per note.
    subscriptions_[2] = Events::ScoreAdded.subscribe([this](int amount) {
        if (amount == 1) ++notesCollected_;
        // Income is every payment into the wallet, at the wallet's multiplier.
        if (amount > 0 && !shops_.empty()) {
            const auto* ui = game::Managers::UIManager::Instance.get();
            shops_.back().income += int64_t(amount) * (ui ? ui->scoreMultiplier : 1);
        }
    });
    subscriptions_[3] = Events::LevelCompletedEvent.subscribe([this] {
        if (!shops_.empty() && shops_.back().completed < 0) shops_.back().completed = rt_.time();
    });
    sceneListener_ = rt_.addSceneLoadedListener([this](int) { ++sceneLoads_; });
    path_.reserve(64);
    pathEnds_ = std::make_unique<nav::PathEnds>();
    givenUp_.reserve(32);  // a give-up lasts kGiveUpFor seconds: a handful at a time
}

Autoplayer::~Autoplayer() {
    using game::Events;
    Events::ProductBought.unsubscribe(subscriptions_[0]);
    Events::ProductSelled.unsubscribe(subscriptions_[1]);
    Events::ScoreAdded.unsubscribe(subscriptions_[2]);
    Events::LevelCompletedEvent.unsubscribe(subscriptions_[3]);
    if (!detached_) rt_.removeSceneLoadedListener(sceneListener_);
    release();
}

void Autoplayer::add(std::unique_ptr<Task> task) { tasks_.push_back(std::move(task)); }

void Autoplayer::addShopTasks() {
    add(std::make_unique<BuyFromSellerTask>());
    add(std::make_unique<PickUpAtReceivingPileTask>());
    add(std::make_unique<UnloadAtMachineTask>());
    add(std::make_unique<PickUpAtMachineTask>());
    add(std::make_unique<UnloadAtSalesDeskTask>());
    add(std::make_unique<CollectMoneyTask>());
}

void Autoplayer::addGameTasks() {
    addShopTasks();
    add(std::make_unique<BuyZoneTask>());
    add(std::make_unique<UpgradeTask>());
    add(std::make_unique<TrashTask>());
    add(std::make_unique<NextShopTask>());
}

double Autoplayer::shopIncomePerMinute() const {
    if (shops_.empty()) return 0;
    const ShopRecord& s = shops_.back();
    const double seconds = rt_.time() - s.start;
    return seconds >= 60 ? double(s.income) / (seconds / 60) : 0;
}

void Autoplayer::recordUpgrade(std::string station, std::string line, int level, int price) {
    if (shops_.empty()) return;
    shops_.back().upgrades.push_back({rt_.time(), std::move(station), std::move(line), level, price});
}

void Autoplayer::noteZones(bool initial) {
    // Every zone of the shop, showing or not, once when it opens; later only the zones showing
    // are new to look at (a zone is paid while the player stands in it).
    ReadingList<game::BuyZone*> zones_;
    auto& zones = zones_.items;
    if (initial) {
        shopZones_.clear();
        rt_.forEachObject([&](SceneObject& o) {
            if (auto* zone = o.getComponent<game::BuyZone>()) zones.push_back(zone);
        });
    } else {
        for (const Ref<game::BuyZone>& r : shopZones_)
            if (game::BuyZone* z = r.get()) zones.push_back(z);
        scratchZones_.clear();
        rt_.activeComponentsOf<game::BuyZone>(scratchZones_);
        for (game::BuyZone* z : scratchZones_) {
            const SceneObject& o = z->object();
            if (!o.activeInHierarchy() || !z->isActiveAndEnabled()) continue;
            if (std::find(zones.begin(), zones.end(), z) == zones.end()) zones.push_back(z);
        }
        // Only the zones bought since the last look are noted, in scene order; most looks find
        // none, and then nothing needs sorting (the scene order costs a walk up per compare).
        // (Whether a zone was noted already is asked before the save is: most zones a look
        // meets again were.)
        std::erase_if(zones, [this](game::BuyZone* z) {
            return z->object().getComponent<game::BuyZone>() != z || z->saveName.empty() ||
                   std::find(boughtZones_.begin(), boughtZones_.end(), z->saveName) != boughtZones_.end() ||
                   !z->Bought();
        });
        if (zones.size() > 1)
            std::sort(zones.begin(), zones.end(),
                      [this](game::BuyZone* a, game::BuyZone* b) { return rt_.inSceneOrder(a->object(), b->object()); });
    }
    for (game::BuyZone* zone : zones) {
        if (initial) shopZones_.push_back(Ref<game::BuyZone>(zone));
        if (zone->saveName.empty() || !zone->Bought()) continue;
        if (std::find(boughtZones_.begin(), boughtZones_.end(), zone->saveName) != boughtZones_.end()) continue;
        boughtZones_.push_back(zone->saveName);
        // A zone bought in an earlier game replays its unlock when the shop opens: not a purchase.
        if (!initial) shops_.back().zones.push_back({rt_.time(), zone->saveName, zone->value});
    }
}

void Autoplayer::trackShop(int b) {
    if (shopLoads_ != sceneLoads_ || shops_.empty()) {
        // A shop is open once its player is there (not the boot scene, not a loading screen).
        if (!player()) return;
        if (!shops_.empty()) shops_.back().end = rt_.time();
        shopLoads_ = sceneLoads_;
        ShopRecord r;
        r.scene = rt_.activeSceneIndex();
        r.start = r.end = rt_.time();
        shops_.push_back(std::move(r));
        boughtZones_.clear();
        noteZones(true);
        nextZoneCheck_ = rt_.time() + kChoosePeriod;
        lastBalance_ = b;
        // What was going on in the last shop means nothing here.
        goal_.reset();
        goalTask_ = {};
        path_.clear();
        detour_.reset();
        steppingOut_ = false;
        stallStart_ = -1;
        lastFingerprint_ = -1;
        lastProgress_ = rt_.time();
        lastBar_ = -1;
        givenUp_.clear();
        return;
    }
    ShopRecord& shop = shops_.back();
    shop.end = rt_.time();
    lastBalance_ = b;
    if (rt_.time() >= nextZoneCheck_) {
        nextZoneCheck_ = rt_.time() + kChoosePeriod;
        noteZones(false);
    }
}

void Autoplayer::detach() {
    released_ = true;
    detached_ = true;
}

void Autoplayer::release() {
    if (released_) return;
    released_ = true;
    rt_.input().stickOverride = false;
    rt_.input().stick = {};
}

SceneObject* Autoplayer::player() {
    SceneObject* p = player_.get();
    if (p && p->activeInHierarchy()) return p;
    p = nullptr;
    rt_.forEachObject([&](SceneObject& o) {
        if (!p && o.activeInHierarchy() && o.compareTag(game::TagManager::PLAYER_TAG)) p = &o;
    });
    player_ = p;
    return p;
}

int64_t Autoplayer::fingerprint(int carriedNow) const {
    return carriedNow + 64 * (int64_t(itemsBought_) + 100000 * (int64_t(productsSold_) + 100000 * notesCollected_));
}

void Autoplayer::choose(const View& view) {
    std::optional<Proposal> best;
    const char* bestTask = nullptr;
    int ready = 0;  // proposals of work that can be done now
    const double now = rt_.time();
    std::erase_if(givenUp_, [now](const GivenUp& g) { return g.until <= now; });
    for (auto& t : tasks_) {
        std::optional<Proposal> p = t->propose(view);
        if (!p) continue;
        const bool left = std::any_of(givenUp_.begin(), givenUp_.end(), [&](const GivenUp& g) {
            return g.task == t->name() && floorDistance(g.point, p->goal.point) < 0.25f;
        });
        if (left) continue;
        if (!p->goal.waiting) ++ready;
        if (goal_ && goalTask_ == t->name()) p->priority += kStickiness;
        if (!best || p->priority > best->priority) {
            best = std::move(p);
            bestTask = t->name();
        }
    }
    otherWork_ = best && ready > (best->goal.waiting ? 0 : 1);
    if (!best) {
        goal_.reset();
        goalTask_ = {};
        steppingOut_ = false;
        return;
    }
    bool same = goal_ && goalTask_ == bestTask && floorDistance(goal_->point, best->goal.point) < 0.25f;
    goal_ = std::move(best->goal);
    goalTask_ = bestTask;
    if (!same) {
        steppingOut_ = false;
        insideSince_ = -1;
        approachBest_ = 1e9f;
        approachSince_ = rt_.time();
        nextReplan_ = 0;  // plan for the new goal now
    }
}

Vec3 Autoplayer::stepOutPoint(Vec3 from) const {
    // The nearest side of the zone that open floor lies beyond.
    const Zone& z = goal_->zone;
    Vec3 c = z.center;
    float gap = kLeaveMargin + 0.35f;
    Vec3 sides[4] = {{c.x + z.half.x + gap, from.y, from.z},
                     {c.x - z.half.x - gap, from.y, from.z},
                     {from.x, from.y, c.z + z.half.y + gap},
                     {from.x, from.y, c.z - z.half.y - gap}};
    auto* nav = rt_.system<NavSystem>();
    Vec3 best = sides[0];
    float bestCost = 1e9f;
    for (Vec3 s : sides) {
        float cost = floorDistance(from, s);
        if (nav) {
            // Open floor: the mesh reaches the point itself (walls and furniture cut it away).
            std::optional<Vec3> on = nav->mesh().nearestPoint(s, {0.2f, 1.0f, 0.2f});
            if (!on || floorDistance(*on, s) > 0.05f) continue;
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = s;
        }
    }
    return best;
}

bool Autoplayer::blocked(Vec3 from) {
    if (blockCheckAt_ < 0 || rt_.time() - blockCheckAt_ > kBlockedAfter + 0.5) {
        // Not walking lately (standing at a goal, stepping out, a camera cut): start afresh.
        blockCheckAt_ = rt_.time();
        blockCheckPos_ = from;
        return false;
    }
    if (rt_.time() - blockCheckAt_ < kBlockedAfter) return false;
    bool stuck = floorDistance(from, blockCheckPos_) < kBlockedDistance;
    blockCheckAt_ = rt_.time();
    blockCheckPos_ = from;
    return stuck;
}

std::optional<Vec3> Autoplayer::detourPoint(Vec3 from, Vec3 to) const {
    auto* nav = rt_.system<NavSystem>();
    if (!nav) return std::nullopt;
    ReadingList<Vec3> customers;
    customerPositions(rt_, customers.items, false);  // the search only counts them
    return wayAround(nav->mesh(), from, to, customers.items);
}

std::optional<Vec3> Autoplayer::backOffPoint(Vec3 from) const {
    // Hemmed in with no clear way round (between a desk and its line of customers): step
    // away from the customers close by, to wherever the floor is open.
    Vec3 away{};
    ReadingList<Vec3> customers;
    customerPositions(rt_, customers.items);
    for (Vec3 c : customers.items) {
        const float d = floorDistance(from, c);
        if (d < 1.5f && d > 1e-3f) away = away + flat(from - c) * (1.0f / (d * d));
    }
    if (away.length() < 1e-4f) return std::nullopt;
    away = away * (1.0f / away.length());
    auto* nav = rt_.system<NavSystem>();
    for (float turn : {0.0f, 0.6f, -0.6f, 1.2f, -1.2f}) {
        const float c = std::cos(turn), s = std::sin(turn);
        Vec3 dir{away.x * c - away.z * s, 0, away.x * s + away.z * c};
        Vec3 w = from + dir * 1.2f;
        if (!nav) return w;
        std::optional<Vec3> on = nav->mesh().nearestPoint(w, {0.3f, 1.0f, 0.3f});
        if (on && floorDistance(*on, w) < 0.3f) return *on;
    }
    return std::nullopt;
}

Vec2 Autoplayer::walkTowards(Vec3 from, Vec3 to) {
    if (detour_ && (floorDistance(from, *detour_) < kCornerReached || rt_.time() > detourUntil_)) {
        detour_.reset();
        nextReplan_ = 0;
    }
    if (!detour_ && blocked(from)) {
        detour_ = detourPoint(from, to);
        if (!detour_) detour_ = backOffPoint(from);
        detourUntil_ = rt_.time() + kDetourSeconds;
        nextReplan_ = 0;
    }
    if (detour_) to = *detour_;
    if (rt_.time() >= nextReplan_ || floorDistance(to, pathTarget_) > 0.05f) {
        nextReplan_ = rt_.time() + kReplanPeriod;
        pathTarget_ = to;
        path_.clear();
        pathIndex_ = 0;
        if (auto* nav = rt_.system<NavSystem>()) nav->mesh().findPath(from, to, path_, *pathEnds_);
        if (path_.empty()) path_.push_back(to);  // no mesh: straight at it
        // The last corner is the target projected onto the mesh; the target itself is where to stand.
        path_.back() = to;
    }
    while (pathIndex_ + 1 < path_.size() && floorDistance(from, path_[pathIndex_]) < kCornerReached) ++pathIndex_;
    Vec3 d = flat(path_[pathIndex_] - from);
    float len = d.length();
    if (len < 1e-4f) return {};
    // The stick moves along world x and z; slow down for the last half unit so as not to
    // overshoot a small goal (the character runs 4 units/s at full stick).
    bool last = pathIndex_ + 1 == path_.size();
    float speed = last ? std::min(1.0f, 0.25f + len) : 1.0f;
    return {d.x / len * speed, d.z / len * speed};
}

Vec2 Autoplayer::steer(const View& view) {
    if (!goal_) return {};
    Vec3 pos = view.player.position();
    const Goal& g = *goal_;
    if (steppingOut_) {
        if (!insideZone(g.zone, pos, -kLeaveMargin)) {
            steppingOut_ = false;
            insideSince_ = -1;
            lastProgress_ = rt_.time();
        } else {
            return walkTowards(pos, stepOutTo_);
        }
    }
    const float away = floorDistance(pos, g.point);
    bool there = away <= g.radius;
    if (!there) {
        insideSince_ = -1;
        if (away < approachBest_ - kCloser) {
            approachBest_ = away;
            approachSince_ = rt_.time();
        } else if (rt_.time() - approachSince_ > kGiveUpAfter) {
            givenUp_.push_back({goalTask_, g.point, rt_.time() + kGiveUpFor});
            goal_.reset();
            goalTask_ = {};
            nextChoice_ = 0;
            return {};
        }
        return walkTowards(pos, g.point);
    }
    approachSince_ = rt_.time();
    if (insideSince_ < 0) insideSince_ = rt_.time();
    if (g.onEntry && g.zone.valid) {
        double quietSince = std::max(insideSince_, lastProgress_);
        if (rt_.time() - quietSince > kPatience) {
            steppingOut_ = true;
            stepOutTo_ = stepOutPoint(pos);
            nextReplan_ = 0;
            return walkTowards(pos, stepOutTo_);
        }
    }
    return {};  // there: stand
}

void Autoplayer::beforeFrame() {
    if (released_) return;
    SceneObject* p = player();
    InputState& in = rt_.input();
    in.stickOverride = true;
    if (!p) {
        in.stick = {};
        return;
    }
    View view{rt_, *p, this};
    if (rt_.time() >= nextChoice_) {
        nextChoice_ = rt_.time() + kChoosePeriod;
        for (auto& t : tasks_) t->act(view);
        choose(view);
    }
    in.stick = steer(view);
}

void Autoplayer::afterFrame() {
    if (detached_) return;
    const int money = balance(rt_);
    const bool moneyMoved = money != lastBalance_;
    trackShop(money);
    SceneObject* p = released_ ? player_.get() : player();
    // The carry stack is read once for the progress check and the sample (player_ is p).
    auto* stack = p ? carryStack(*p) : nullptr;
    const int carriedNow = stack ? stack->carriedCount() : 0;
    if (p) {
        int64_t f = fingerprint(carriedNow);
        if (f != lastFingerprint_) {
            lastFingerprint_ = f;
            lastProgress_ = rt_.time();
        }
        // A zone's hold bar filling or its price being paid is something happening.
        const Slider* bar = goal_ ? goal_->progressBar.get() : nullptr;
        const float barNow = bar ? bar->value() : -1;
        if (barNow != lastBar_) {
            lastBar_ = barNow;
            if (bar) lastProgress_ = rt_.time();
        }
        // So is money changing hands (a zone taking its price, an upgrade bought).
        if (moneyMoved) lastProgress_ = rt_.time();
        Vec3 pos = p->position();
        bool moved = floorDistance(pos, lastPosition_) > kStillRadius;
        bool idleByChoice = goal_ && goal_->waiting && !otherWork_;
        // The game holds the player still during a camera cut: nobody could walk then.
        auto* movement = p->getComponent<game::PlayerMovement>();
        bool held = movement && movement->isMoving;
        if (held) lastProgress_ = rt_.time();
        bool stalled = !released_ && goal_ && !moved && !idleByChoice && !held;
        if (stalled) {
            if (stallStart_ < 0) stallStart_ = std::max(rt_.time() - rt_.deltaTime(), lastProgress_);
            double since = std::max(stallStart_, lastProgress_);
            longestStall_ = std::max(longestStall_, rt_.time() - since);
            if (!shops_.empty()) shops_.back().longestStall = std::max(shops_.back().longestStall, rt_.time() - since);
        } else {
            stallStart_ = -1;
        }
        if (moved) lastPosition_ = pos;
    }
    // Nothing above moves money or items, so the wallet and the stack read at the start are
    // the sample's.
    last_ = sampleWith(money, carriedNow);
    if (rt_.time() + 1e-6 >= nextSample_) {
        nextSample_ += samplePeriod_;
        samples_.push_back(last_);
        newSample_ = true;
    }
}

Sample Autoplayer::current() const {
    if (detached_) return last_;
    SceneObject* p = player_.get();
    auto* stack = p ? carryStack(*p) : nullptr;
    return sampleWith(balance(rt_), stack ? stack->carriedCount() : 0);
}

Sample Autoplayer::sampleWith(int wallet, int carried) const {
    Sample s;
    s.t = rt_.time();
    s.balance = wallet;
    s.itemsBought = itemsBought_;
    s.productsSold = productsSold_;
    s.notesCollected = notesCollected_;
    s.carried = carried;
    s.longestStall = longestStall_;
    return s;
}

std::string Autoplayer::progressLine() const {
    Sample s = current();
    char buf[260];
    const char* doing = detached_ ? "stopped" : goal_ ? goal_->label.c_str() : "waiting for work";
    // The live scene objects too, so a long run shows whether anything piles up.
    std::snprintf(buf, sizeof buf,
                  "autoplay %5.0f s  balance %6d  bought %4d  sold %4d  notes %5d  carrying %2d  objects %5zu  doing: %s",
                  s.t, s.balance, s.itemsBought, s.productsSold, s.notesCollected, s.carried, rt_.objectCount(), doing);
    return buf;
}

std::string Autoplayer::summary() const {
    Sample s = current();
    char buf[260];
    std::snprintf(buf, sizeof buf,
                  "autoplay summary: %.0f s of game time, balance %d, %d items bought, %d products sold, %d notes "
                  "collected, longest stall %.1f s",
                  s.t, s.balance, s.itemsBought, s.productsSold, s.notesCollected, longestStall_);
    return buf;
}

namespace {
void appendSample(std::string& out, const Sample& s) {
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "{\"t\": %.3f, \"balance\": %d, \"itemsBought\": %d, \"productsSold\": %d, \"notesCollected\": %d, "
                  "\"carried\": %d, \"longestStall\": %.3f}",
                  s.t, s.balance, s.itemsBought, s.productsSold, s.notesCollected, s.carried, s.longestStall);
    out += buf;
}
// Zone keys and station names come from content: written as JSON strings.
void appendString(std::string& out, const std::string& v) {
    out += '"';
    for (unsigned char c : v) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

void appendShop(std::string& out, const ShopRecord& s) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "{\"scene\": %d, \"start\": %.3f, \"end\": %.3f, \"completed\": ", s.scene,
                  s.start, s.end);
    out += buf;
    if (s.completed >= 0) {
        std::snprintf(buf, sizeof buf, "%.3f", s.completed);
        out += buf;
    } else {
        out += "null";
    }
    std::snprintf(buf, sizeof buf, ", \"income\": %lld, \"incomePerMinute\": %.1f, \"longestStall\": %.3f,",
                  static_cast<long long>(s.income), s.incomePerMinute(), s.longestStall);
    out += buf;
    out += "\n     \"zones\": [";
    bool first = true;
    for (const ZonePurchase& z : s.zones) {
        out += first ? "" : ", ";
        first = false;
        std::snprintf(buf, sizeof buf, "{\"t\": %.3f, \"saveName\": ", z.t);
        out += buf;
        appendString(out, z.saveName);
        std::snprintf(buf, sizeof buf, ", \"price\": %d}", z.price);
        out += buf;
    }
    out += "],\n     \"upgrades\": [";
    first = true;
    for (const UpgradePurchase& u : s.upgrades) {
        out += first ? "" : ", ";
        first = false;
        std::snprintf(buf, sizeof buf, "{\"t\": %.3f, \"station\": ", u.t);
        out += buf;
        appendString(out, u.station);
        out += ", \"line\": ";
        appendString(out, u.line);
        std::snprintf(buf, sizeof buf, ", \"level\": %d, \"price\": %d}", u.level, u.price);
        out += buf;
    }
    out += "]}";
}
}  // namespace

std::string Autoplayer::reportJson() const {
    std::string out = "{\n  \"samplePeriod\": ";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", samplePeriod_);
    out += buf;
    out += ",\n  \"samples\": [";
    bool first = true;
    for (const Sample& s : samples_) {
        out += first ? "\n    " : ",\n    ";
        appendSample(out, s);
        first = false;
    }
    out += "\n  ],\n  \"final\": ";
    appendSample(out, current());
    out += ",\n  \"shops\": [";
    first = true;
    for (const ShopRecord& shop : shops_) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        appendShop(out, shop);
    }
    out += "\n  ]\n}\n";
    return out;
}

}  // namespace sf::autoplay
