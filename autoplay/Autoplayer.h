#pragma once
// A player that plays the shop through the joystick alone. It reads the scene as a person
// reads the screen (which desk has a ready customer, what lies on which pile, how full the
// carry stack is) through small tasks, walks along paths planned on the navigation mesh, and
// never moves objects or calls the game's operations: whatever it achieves, a person could.
//
// Each kind of work is one Task: it looks at the scene and proposes a place to walk to, with a
// priority. The autoplayer walks to the best proposal, stands there while the task still
// wants it, and chooses again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Runtime.h"

namespace sf::autoplay {

struct Goal {
    Vec3 point;
    float radius = 0.6f;  // close enough, in units
    std::string label;    // for progress lines and the report
};

struct Proposal {
    float priority = 0;  // higher wins
    Goal goal;
};

// What tasks see: the runtime and the player's object.
struct View {
    Runtime& rt;
    SceneObject& player;
};

class Task {
public:
    virtual ~Task() = default;
    virtual const char* name() const = 0;
    // Nothing when there is no work of this kind right now.
    virtual std::optional<Proposal> propose(const View& view) = 0;
};

// One row of the report.
struct Sample {
    double t = 0;
    int balance = 0;
    int itemsBought = 0;
    int productsSold = 0;
    int notesCollected = 0;
};

class Autoplayer {
public:
    explicit Autoplayer(Runtime& rt);
    ~Autoplayer();

    void add(std::unique_ptr<Task> task);

    // Before each frame: chooses work and sets the joystick. After each frame: figures.
    void beforeFrame();
    void afterFrame();

    const std::vector<Sample>& samples() const { return samples_; }
    Sample current() const;
    // Longest span of game time in which there was work but the player made no progress
    // (stood still away from its goal, or pushed against something).
    double longestStall() const { return longestStall_; }
    const std::string& currentGoal() const { return goal_ ? goal_->label : empty_; }

    // One line per game minute while running, and the summary at the end.
    std::string progressLine() const;
    std::string summary() const;
    // The samples as JSON (see README: autoplay report).
    std::string reportJson() const;

private:
    SceneObject* findPlayer() const;
    void choose(const View& view);
    Vec2 steer(const View& view);

    Runtime& rt_;
    std::vector<std::unique_ptr<Task>> tasks_;
    std::optional<Goal> goal_;
    std::string goalTask_;
    std::vector<Vec3> path_;
    size_t pathIndex_ = 0;
    double nextChoice_ = 0;
    double nextReplan_ = 0;
    Vec3 lastPosition_;
    double stallStart_ = -1;
    double longestStall_ = 0;
    double nextSample_ = 60;
    std::vector<Sample> samples_;
    int itemsBought_ = 0, productsSold_ = 0, notesCollected_ = 0;
    int subscriptions_[3] = {0, 0, 0};
    std::string empty_;
};

}  // namespace sf::autoplay
