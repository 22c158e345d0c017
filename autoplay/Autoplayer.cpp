#include "autoplay/Autoplayer.h"

#include <cmath>
#include <cstdio>

#include "core/Events.h"
#include "core/PrefKeys.h"
#include "core/TagManager.h"
#include "platform/store/PreferenceStore.h"
#include "platform/world/NavSystem.h"

namespace sf::autoplay {

namespace {
// Work is chosen again this often, and a path is planned again this often while walking.
constexpr double kChoosePeriod = 0.25;
constexpr double kReplanPeriod = 0.5;
// Moving less than this in a frame counts as standing still.
constexpr float kStillDistance = 0.002f;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

Autoplayer::Autoplayer(Runtime& rt) : rt_(rt) {
    using game::Events;
    subscriptions_[0] = Events::ProductBought.subscribe([this](game::ProductRecieveDesk*) { ++itemsBought_; });
    subscriptions_[1] = Events::ProductSelled.subscribe([this](game::ProductSellDesk*) { ++productsSold_; });
    // Every collected note adds 1 before the multiplier.
    subscriptions_[2] = Events::ScoreAdded.subscribe([this](int amount) {
        if (amount == 1) ++notesCollected_;
    });
}

Autoplayer::~Autoplayer() {
    using game::Events;
    Events::ProductBought.unsubscribe(subscriptions_[0]);
    Events::ProductSelled.unsubscribe(subscriptions_[1]);
    Events::ScoreAdded.unsubscribe(subscriptions_[2]);
    rt_.input().stickOverride = false;
    rt_.input().stick = {};
}

void Autoplayer::add(std::unique_ptr<Task> task) { tasks_.push_back(std::move(task)); }

SceneObject* Autoplayer::findPlayer() const {
    SceneObject* found = nullptr;
    rt_.forEachObject([&](SceneObject& o) {
        if (!found && o.activeInHierarchy() && o.compareTag(game::TagManager::PLAYER_TAG)) found = &o;
    });
    return found;
}

void Autoplayer::choose(const View& view) {
    std::optional<Proposal> best;
    std::string bestTask;
    for (auto& t : tasks_) {
        std::optional<Proposal> p = t->propose(view);
        if (p && (!best || p->priority > best->priority)) {
            best = std::move(p);
            bestTask = t->name();
        }
    }
    if (!best) {
        goal_.reset();
        path_.clear();
        return;
    }
    bool same = goal_ && goalTask_ == bestTask && distance(goal_->point, best->goal.point) < 0.25f;
    goal_ = best->goal;
    goalTask_ = bestTask;
    if (!same) nextReplan_ = 0;  // plan for the new goal now
}

Vec2 Autoplayer::steer(const View& view) {
    if (!goal_) return {};
    Vec3 pos = view.player.position();
    if (distance(flat(pos), flat(goal_->point)) <= goal_->radius) return {};  // there: stand
    if (rt_.time() >= nextReplan_) {
        nextReplan_ = rt_.time() + kReplanPeriod;
        path_.clear();
        pathIndex_ = 0;
        if (auto* nav = rt_.system<NavSystem>())
            nav->mesh().findPath(pos, goal_->point, path_);
        if (path_.empty()) path_.push_back(goal_->point);  // no mesh: straight at it
    }
    while (pathIndex_ + 1 < path_.size() && distance(flat(pos), flat(path_[pathIndex_])) < 0.3f) ++pathIndex_;
    Vec3 d = flat(path_[pathIndex_] - pos);
    float len = d.length();
    if (len < 1e-4f) return {};
    // The stick moves along world x and z; slow down for the last half unit so as not to
    // overshoot a small goal.
    float speed = std::min(1.0f, 0.4f + len);
    return {d.x / len * speed, d.z / len * speed};
}

void Autoplayer::beforeFrame() {
    SceneObject* player = findPlayer();
    InputState& in = rt_.input();
    if (!player) {
        in.stickOverride = true;
        in.stick = {};
        return;
    }
    View view{rt_, *player};
    if (rt_.time() >= nextChoice_) {
        nextChoice_ = rt_.time() + kChoosePeriod;
        choose(view);
    }
    in.stickOverride = true;
    in.stick = steer(view);
}

void Autoplayer::afterFrame() {
    SceneObject* player = findPlayer();
    if (player) {
        Vec3 pos = player->position();
        bool moved = distance(flat(pos), flat(lastPosition_)) > kStillDistance;
        bool atGoal = goal_ && distance(flat(pos), flat(goal_->point)) <= goal_->radius;
        bool stalled = goal_ && !atGoal && !moved;
        if (stalled) {
            if (stallStart_ < 0) stallStart_ = rt_.time();
            longestStall_ = std::max(longestStall_, rt_.time() - stallStart_);
        } else {
            stallStart_ = -1;
        }
        lastPosition_ = pos;
    }
    if (rt_.time() + 1e-6 >= nextSample_) {
        nextSample_ += 60;
        samples_.push_back(current());
    }
}

Sample Autoplayer::current() const {
    Sample s;
    s.t = rt_.time();
    s.balance = rt_.prefs() ? rt_.prefs()->getInt(game::PrefKeys::Score) : 0;
    s.itemsBought = itemsBought_;
    s.productsSold = productsSold_;
    s.notesCollected = notesCollected_;
    return s;
}

std::string Autoplayer::progressLine() const {
    Sample s = current();
    char buf[200];
    std::snprintf(buf, sizeof buf, "autoplay %6.0f s  balance %6d  bought %4d  sold %4d  notes %5d  doing: %s", s.t,
                  s.balance, s.itemsBought, s.productsSold, s.notesCollected,
                  goal_ ? goal_->label.c_str() : "nothing to do");
    return buf;
}

std::string Autoplayer::summary() const {
    Sample s = current();
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "autoplay summary: %.0f s of game time, balance %d, %d items bought, %d products sold, %d notes "
                  "collected, longest stall %.1f s",
                  s.t, s.balance, s.itemsBought, s.productsSold, s.notesCollected, longestStall_);
    return buf;
}

std::string Autoplayer::reportJson() const {
    std::string out = "{\n  \"samples\": [";
    auto row = [&](const Sample& s, bool first) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "%s\n    {\"t\": %.3f, \"balance\": %d, \"itemsBought\": %d, \"productsSold\": %d, "
                      "\"notesCollected\": %d}",
                      first ? "" : ",", s.t, s.balance, s.itemsBought, s.productsSold, s.notesCollected);
        out += buf;
    };
    bool first = true;
    for (const Sample& s : samples_) {
        row(s, first);
        first = false;
    }
    out += "\n  ],\n  \"final\": ";
    Sample f = current();
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "{\"t\": %.3f, \"balance\": %d, \"itemsBought\": %d, \"productsSold\": %d, \"notesCollected\": %d}", f.t,
                  f.balance, f.itemsBought, f.productsSold, f.notesCollected);
    out += buf;
    std::snprintf(buf, sizeof buf, ",\n  \"longestStall\": %.3f\n}\n", longestStall_);
    out += buf;
    return out;
}

}  // namespace sf::autoplay
