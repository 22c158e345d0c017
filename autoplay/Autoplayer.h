#pragma once
// A player that plays the shop through the joystick alone. It reads the scene as a person
// reads the screen (which desk has a ready customer, what lies on which pile, how full the
// carry stack is) through small tasks, walks along paths planned on the navigation mesh, and
// never moves objects or calls the game's operations: whatever it achieves, a person could.
//
// Each kind of work is one Task: it looks at the scene and proposes a place to walk to, with a
// priority. The autoplayer walks to the best proposal, stands there while the task still
// wants it, and chooses again. Adding a kind of work is one Task subclass and one add() call.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autoplay/Reading.h"
#include "platform/math/Math.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Slider.h"

namespace sf::game {
class BuyZone;
}
namespace sf::nav {
class PathEnds;
}

namespace sf::autoplay {

// What the player is doing, for progress lines ("unloading at Washer"), held in place: every
// task proposes work every time work is chosen, so naming it must not reach the heap. Longer
// names are cut at 63 characters.
class GoalLabel {
public:
    GoalLabel() = default;
    GoalLabel(const char* text) : GoalLabel(std::string_view(text)) {}
    GoalLabel(const std::string& text) : GoalLabel(std::string_view(text)) {}
    GoalLabel(std::string_view head, std::string_view tail = {}) {
        append(head);
        append(tail);
    }
    GoalLabel(std::initializer_list<std::string_view> parts) {
        for (std::string_view part : parts) append(part);
    }
    const char* c_str() const { return text_; }
    std::string_view view() const { return {text_, size_}; }
    bool empty() const { return size_ == 0; }

private:
    static constexpr size_t kMax = 63;
    void append(std::string_view part) {
        const size_t n = std::min(part.size(), kMax - size_);
        if (n == 0) return;  // an empty view may hold no pointer, which memcpy may not take
        std::memcpy(text_ + size_, part.data(), n);
        size_ += n;
        text_[size_] = '\0';
    }
    char text_[kMax + 1] = {};
    size_t size_ = 0;
};

struct Goal {
    Vec3 point;
    float radius = 0.3f;  // close enough, in units along the floor
    GoalLabel label;      // for progress lines
    // The station's trigger zone, when the goal is one. A station that acts only when the
    // player walks in (pick-up chains, unloading walks, the money pile) sets onEntry: after
    // standing inside for a while with nothing happening, the player steps out and back in,
    // as a person would.
    Zone zone;
    bool onEntry = false;
    // Standing here waits for work that is on its way (a seller still walking up): not a
    // stall, unless other work could be done meanwhile.
    bool waiting = false;
    // A bar that moves while standing here does its work (an unlock zone's hold bar): its
    // movement counts as something happening.
    Ref<Slider> progressBar;
};

struct Proposal {
    float priority = 0;  // higher wins
    Goal goal;
};

class Autoplayer;

// What tasks see: the runtime and the player's object; the autoplayer for its figures (the
// shop's income so far) and its purchase record.
struct View {
    Runtime& rt;
    SceneObject& player;
    Autoplayer* autoplayer = nullptr;
};

// Nearer stations win among equals: a proposal loses this much priority per unit of walk.
inline constexpr float kPriorityPerUnit = 0.5f;

// Keeps in `best` the better of it and a walk into `zone` worth `priority` before the
// distance from the player is taken off.
void offerZone(std::optional<Proposal>& best, const View& view, const Zone& zone, float priority,
               GoalLabel label, bool onEntry, bool waiting = false);

// The same over stations read in no particular order: the highest priority, and of equal ones
// the station first in scene order, which is what offerZone keeps over the stations read in
// scene order. It spares sorting them (the scene order costs a walk up per compare); the order
// is asked only between two stations of the same priority.
class StationOffers {
public:
    void offer(const View& view, const SceneObject& station, const Zone& zone, float priority, GoalLabel label,
               bool onEntry, bool waiting = false);
    std::optional<Proposal>& best() { return best_; }

private:
    std::optional<Proposal> best_;
    const SceneObject* station_ = nullptr;
};

class Task {
public:
    virtual ~Task() = default;
    virtual const char* name() const = 0;
    // Nothing when there is no work of this kind right now.
    virtual std::optional<Proposal> propose(const View& view) = 0;
    // Presses on-screen buttons that are showing (an upgrade panel, the level-completed
    // panel), as often as work is chosen. Most tasks only walk.
    virtual void act(const View&) {}
};

// One row of the report.
struct Sample {
    double t = 0;
    int balance = 0;
    int itemsBought = 0;
    int productsSold = 0;
    int notesCollected = 0;
    int carried = 0;
    double longestStall = 0;
};

// A bought unlock zone: when its price was paid in full.
struct ZonePurchase {
    double t = 0;
    std::string saveName;
    int price = 0;
};

// A bought upgrade level: the station (its object's name), the line ("speed" or "capacity"),
// the level reached and its price.
struct UpgradePurchase {
    double t = 0;
    std::string station;
    std::string line;
    int level = 0;
    int price = 0;
};

// One shop as played: from the frame it opened to the frame the next one did (or the end).
struct ShopRecord {
    int scene = -1;
    double start = 0;
    double end = 0;
    double completed = -1;  // the level-completed moment; -1: not (yet) completed
    std::vector<ZonePurchase> zones;
    std::vector<UpgradePurchase> upgrades;
    int64_t income = 0;     // every rise of the wallet while the shop was open
    double longestStall = 0;
    double minutes() const { return (end - start) / 60.0; }
    double incomePerMinute() const { return end - start >= 1 ? double(income) / minutes() : 0; }
};

class Autoplayer {
public:
    explicit Autoplayer(Runtime& rt);
    ~Autoplayer();
    Autoplayer(const Autoplayer&) = delete;
    Autoplayer& operator=(const Autoplayer&) = delete;

    void add(std::unique_ptr<Task> task);
    // The shop's whole loop: buying, carrying to machines and desks, collecting money.
    void addShopTasks();
    // The shop's loop and its growth: unlock zones (workers included), upgrades, the trash
    // can, and going on to the next shop when one is completed.
    void addGameTasks();

    // The shops played so far, in order; the last one is the open shop.
    const std::vector<ShopRecord>& shops() const { return shops_; }
    // The open shop's income per minute so far (0 in its first minute).
    double shopIncomePerMinute() const;
    void recordUpgrade(std::string station, std::string line, int level, int price);

    // Before each frame: chooses work and sets the joystick. After each frame: figures.
    void beforeFrame();
    void afterFrame();
    // Lets go of the joystick (the person takes over); the figures stay.
    void release();
    // The runtime is about to go (or has gone): from now on the figures are those of the last
    // frame and nothing touches the runtime again.
    void detach();

    const std::vector<Sample>& samples() const { return samples_; }
    Sample current() const;
    // Longest span of game time in which the player stood still while it had work to do and
    // nothing happened (no item bought, picked up, laid down or sold, no note collected).
    // Waiting for work on its way, with nothing else to do, is not a stall.
    double longestStall() const { return longestStall_; }
    std::string_view currentGoal() const { return goal_ ? goal_->label.view() : std::string_view(); }
    // A new sample is taken (and a progress line is due) every `period` seconds of game time.
    void setSamplePeriod(double period) { samplePeriod_ = period; nextSample_ = period; }
    // True once after each new sample.
    bool takeNewSample() {
        bool n = newSample_;
        newSample_ = false;
        return n;
    }

    // One line per sample while running, and the summary at the end.
    std::string progressLine() const;
    std::string summary() const;
    // The samples as JSON (see README: autoplay report).
    std::string reportJson() const;

private:
    SceneObject* player();
    void choose(const View& view);
    Vec2 steer(const View& view);
    Vec2 walkTowards(Vec3 from, Vec3 to);
    // Walking but not getting anywhere (a line of customers is in the way, which the mesh
    // does not know): a point beside the blockage from which the target can be reached
    // without passing through customers.
    bool blocked(Vec3 from);
    std::optional<Vec3> detourPoint(Vec3 from, Vec3 to) const;
    Vec3 stepOutPoint(Vec3 from) const;
    std::optional<Vec3> backOffPoint(Vec3 from) const;
    int64_t fingerprint(int carriedNow) const;
    // Opens a new shop record when the scene changed; notes zones bought and the wallet's rise.
    void trackShop(int balance);
    // The sample of now with the wallet and the carried count already read.
    Sample sampleWith(int wallet, int carried) const;
    void noteZones(bool initial);

    Runtime& rt_;
    std::vector<std::unique_ptr<Task>> tasks_;
    Ref<SceneObject> player_;
    std::optional<Goal> goal_;
    std::string_view goalTask_;  // the chosen task's name (names are literals)
    std::vector<Vec3> path_;
    std::unique_ptr<nav::PathEnds> pathEnds_;  // the goal is planned to again and again
    Vec3 pathTarget_;
    size_t pathIndex_ = 0;
    std::optional<Vec3> detour_;
    double detourUntil_ = 0;
    Vec3 blockCheckPos_;
    double blockCheckAt_ = -1;
    double nextChoice_ = 0;
    double nextReplan_ = 0;
    bool steppingOut_ = false;
    bool otherWork_ = false;  // a task other than the chosen one has work ready now
    Vec3 stepOutTo_;
    double insideSince_ = -1;
    Vec3 lastPosition_;
    int64_t lastFingerprint_ = -1;
    double lastProgress_ = 0;
    double stallStart_ = -1;
    double longestStall_ = 0;
    double samplePeriod_ = 60;
    double nextSample_ = 60;
    bool newSample_ = false;
    bool released_ = false;
    bool detached_ = false;
    Sample last_;
    std::vector<Sample> samples_;
    int itemsBought_ = 0, productsSold_ = 0, notesCollected_ = 0;
    int subscriptions_[4] = {0, 0, 0, 0};
    std::vector<ShopRecord> shops_;
    std::vector<std::string> boughtZones_;  // saveNames bought or found bought in the open shop
    std::vector<Ref<game::BuyZone>> shopZones_;  // every zone the open shop had when it opened
    std::vector<game::BuyZone*> scratchZones_;
    int lastBalance_ = 0;
    float lastBar_ = -1;
    double nextZoneCheck_ = 0;
    float approachBest_ = 1e9f;
    double approachSince_ = 0;
    struct GivenUp {
        std::string_view task;
        Vec3 point;
        double until = 0;
    };
    std::vector<GivenUp> givenUp_;
    int sceneLoads_ = 0, shopLoads_ = -1;
    int sceneListener_ = 0;
};

}  // namespace sf::autoplay
