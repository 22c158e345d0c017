// While nothing draws, animators leave alone the limbs that only show, and catch them up
// whenever they could be seen: every pose anyone reads is the one it would be had every track
// been written every frame.
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "AnimTestSupport.h"
#include "platform/anim/AnimatorSystem.h"

namespace sf::animtest {
namespace {

// Stands for a mesh: a component that only holds what a view draws.
class Look : public Component {
public:
    static void describe(TypeBuilder<Look>& t) { t.drawOnly(); }
};

bool samePose(const SceneObject& a, const SceneObject& b) {
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same(a.localPosition(), b.localPosition()) && same(a.localRotation(), b.localRotation()) &&
           same(a.localScale(), b.localScale());
}

// The paths below `o` whose pose differs between two trees of the same shape.
void differences(const SceneObject& a, const SceneObject& b, const std::string& path, std::vector<std::string>& out) {
    if (!samePose(a, b)) out.push_back(path);
    for (int i = 0; i < a.childCount(); ++i)
        differences(*a.child(i), *b.child(i), path + "/" + a.child(i)->name(), out);
}

// One runtime with a rig: an animator over limbs of every kind.
//   Arm [Look] / Hand [Look]       only shows
//   Pivot [] / Shell [Look]        an empty pivot over what only shows
//   Crate [Look] / Spot []         a marker below: code reads where Spot is
//   Sensor [Look, EventLog]        carries more than a look
struct World {
    Runtime rt;
    AnimatorSystem system{rt};
    Animator* animator = nullptr;
    SceneObject* rig = nullptr;

    World(AnimatorGraph& g, bool drawing) {
        Runtime::Scope scope(rt);
        rt.addSystem(&system);
        rt.setDrawing(drawing);
        rig = rt.createObject("Rig");
        animator = rig->addComponent<Animator>();
        animator->graph = &g;
        auto add = [&](const char* name, SceneObject* parent, bool look) {
            SceneObject* o = rt.createObject(name, parent);
            if (look) o->addComponent<Look>();
            return o;
        };
        add("Hand", add("Arm", rig, true), true);
        add("Shell", add("Pivot", rig, false), true);
        add("Spot", add("Crate", rig, true), false);
        add("Sensor", rig, true)->addComponent<EventLog>();
    }
    ~World() { rt.removeSystem(&system); }
    SceneObject& at(std::string_view path) const { return *rig->find(path); }
    void frame(float dt) {
        Runtime::Scope scope(rt);
        rt.frame(dt);
    }
};

// A runtime of its own that does not draw, with one rig holding one limb at (0, 1, 0).
struct OneLimb {
    Runtime rt;
    AnimatorSystem animators{rt};
    Runtime::Scope scope{rt};
    SceneObject* rig = nullptr;
    SceneObject* limb = nullptr;

    explicit OneLimb(AnimatorGraph& g) {
        rt.addSystem(&animators);
        rt.setDrawing(false);
        rig = rt.createObject("Rig");
        rig->addComponent<Animator>()->graph = &g;
        limb = rt.createObject("Limb", rig);
    }
    ~OneLimb() { rt.removeSystem(&animators); }
};

class AnimUndrawn : public AnimFixture {
protected:
    AnimUndrawn() { typeOf<Look>(); }

    // Walk (looping) moves every limb; Wave (looping) moves the arm, the crate and the sensor
    // but leaves the pivot where Walk put it; Rest (played once) bends only the arm.
    AnimatorGraph& rigGraph() {
        AnimationClip& walk = clip(1.0f, true);
        walk.tracks = {track("Arm", AnimTrackProperty::LocalEulerAngles, {{0, {30, 0, 0}}, {0.5f, {-30, 0, 0}}, {1, {30, 0, 0}}}),
                       track("Pivot", AnimTrackProperty::LocalPosition, {{0, {0, 0, 0}}, {0.5f, {0, 0.2f, 0}}, {1, {0, 0, 0}}}),
                       track("Crate", AnimTrackProperty::LocalScale, {{0, {1, 1, 1}}, {1, {2, 1, 2}}}),
                       track("Sensor", AnimTrackProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {1, {0, 360, 0}}})};
        AnimationClip& wave = clip(0.8f, true);
        wave.tracks = {track("Arm", AnimTrackProperty::LocalEulerAngles, {{0, {0, 0, 10}}, {0.4f, {0, 0, 120}}, {0.8f, {0, 0, 10}}}),
                       track("Crate", AnimTrackProperty::LocalPosition, {{0, {0, 0, 0}}, {0.8f, {1, 0, 0}}}),
                       track("Sensor", AnimTrackProperty::LocalEulerAngles, {{0, {0, 90, 0}}})};
        AnimationClip& rest = clip(0.5f, false);
        rest.tracks = {track("Arm", AnimTrackProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {0.5f, {80, 0, 0}}})};
        AnimatorGraph& g = graph();
        g.parameters = {param("waving", AnimParamKind::Bool), param("rest", AnimParamKind::Trigger)};
        addState(g, "Walk", &walk);
        addState(g, "Wave", &wave);
        addState(g, "Rest", &rest);
        AnimTransition toWave = transition("Walk", "Wave", {cond("waving", AnimConditionMode::True)});
        toWave.duration = 0.3f;  // a blend
        AnimTransition toWalk = transition("Wave", "Walk", {cond("waving", AnimConditionMode::False)});
        AnimTransition toRest = transition("*", "Rest", {cond("rest", AnimConditionMode::Set)});
        g.transitions = {toWave, toWalk, toRest};
        return g;
    }

    // One state that holds the limb at (0, 1, 0).
    AnimatorGraph& limbHeldGraph() {
        AnimationClip& c = clip(1.0f, false);
        c.tracks = {track("Limb", AnimTrackProperty::LocalPosition, {{0, {0, 1, 0}}})};
        AnimatorGraph& g = graph();
        addState(g, "Hold", &c);
        return g;
    }
};

// Two runtimes play the same rig frame by frame, one drawing and one not. The limbs that code
// may read match on every frame; the rest match whenever they are caught up (a dump, drawing
// starting), through blends, jumps, a stop and a restart, and a marker put below a limb at
// run time makes that limb follow every frame from then on.
TEST_F(AnimUndrawn, PosesReadOrCaughtUpAreThoseOfEveryFrameWritten) {
    AnimatorGraph& g = rigGraph();
    World drawn(g, true);
    World undrawn(g, false);
    std::map<int, std::function<void(World&)>> at = {
        {20, [](World& w) { w.animator->setBool("waving", true); }},
        {50, [](World& w) { w.animator->setBool("waving", false); }},
        {70, [](World& w) { w.animator->setTrigger("rest"); }},
        {80, [](World& w) { w.animator->play("Wave"); }},
        {95, [](World& w) { w.animator->setEnabled(false); }},
        {100, [](World& w) { w.animator->setEnabled(true); }},
        {120, [](World& w) { w.rt.createObject("Grip", &w.at("Arm")); }},
    };
    const std::set<int> caughtUp = {25, 55, 75, 97, 140};
    std::vector<std::string> read = {"Crate", "Crate/Spot", "Sensor"};
    auto diff = [&] {
        std::vector<std::string> out;
        differences(*drawn.rig, *undrawn.rig, "Rig", out);
        return out;
    };
    for (int f = 1; f <= 160; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        if (auto it = at.find(f); it != at.end()) {
            for (World* w : {&drawn, &undrawn}) {
                Runtime::Scope scope(w->rt);
                it->second(*w);
            }
        }
        const float dt = f % 3 ? 1.0f / 60 : 0.021f;
        drawn.frame(dt);
        undrawn.frame(dt);
        if (f == 120) read.push_back("Arm");
        for (const std::string& p : read) EXPECT_TRUE(samePose(drawn.at(p), undrawn.at(p))) << p;
        if (f == 10) {
            // What only shows has been left behind.
            const std::vector<std::string> behind = {"Rig/Arm", "Rig/Pivot"};
            EXPECT_EQ(diff(), behind);
        }
        if (caughtUp.count(f)) {
            Runtime::Scope scope(undrawn.rt);
            undrawn.rt.refreshDrawnPoses();
            EXPECT_EQ(diff(), std::vector<std::string>{});
        }
    }
    // Drawing starts: every pose is up to date before the first drawn frame, and stays so.
    EXPECT_EQ(diff(), std::vector<std::string>{"Rig/Pivot"});
    {
        Runtime::Scope scope(undrawn.rt);
        undrawn.rt.setDrawing(true);
    }
    EXPECT_EQ(diff(), std::vector<std::string>{});
    for (int f = 0; f < 30; ++f) {
        drawn.frame(1.0f / 60);
        undrawn.frame(1.0f / 60);
        ASSERT_EQ(diff(), std::vector<std::string>{}) << "drawn frame " << f;
    }
}

// Which targets are left alone while nothing draws: one frame of a track that moves the
// target, seen from outside.
TEST_F(AnimUndrawn, OnlyTargetsWhoseWholeSubtreeOnlyShowsAreLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(Runtime&, SceneObject& target)> build;
        bool leftAlone;
    };
    auto look = [](SceneObject& o) { o.addComponent<Look>(); };
    const Case cases[] = {
        {"a look", [&](Runtime&, SceneObject& t) { look(t); }, true},
        {"looks below looks", [&](Runtime& r, SceneObject& t) {
             look(t);
             look(*r.createObject("Part", r.createObject("Panel", &t)));
             look(*t.find("Panel"));
         }, true},
        {"an empty pivot over looks", [&](Runtime& r, SceneObject& t) { look(*r.createObject("Part", &t)); }, true},
        {"nothing at all", [](Runtime&, SceneObject&) {}, false},
        {"an empty pivot over a marker", [](Runtime& r, SceneObject& t) { r.createObject("Hatch", &t); }, false},
        {"a marker deep below", [&](Runtime& r, SceneObject& t) {
             look(t);
             SceneObject* part = r.createObject("Part", &t);
             look(*part);
             r.createObject("Hatch", part);
         }, false},
        {"a look and more on the target", [&](Runtime&, SceneObject& t) {
             look(t);
             t.addComponent<EventLog>();
         }, false},
        {"a look and more below", [&](Runtime& r, SceneObject& t) {
             look(t);
             SceneObject* part = r.createObject("Part", &t);
             look(*part);
             part->addComponent<EventLog>();
         }, false},
    };
    AnimatorGraph& g = limbHeldGraph();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OneLimb w(g);
        k.build(w.rt, *w.limb);
        w.rt.frame(0.1f);
        EXPECT_EQ(w.limb->localPosition() == Vec3(0, 0, 0), k.leftAlone);
        w.rt.refreshDrawnPoses();
        EXPECT_EQ(w.limb->localPosition(), Vec3(0, 1, 0));
    }
}

// A limb that follows because of a marker or a component that is not drawn is left alone once
// that goes, from the next hierarchy change on, wherever that change is made; a change
// elsewhere alone leaves it following.
TEST_F(AnimUndrawn, ALimbLeftOnlyShowingIsLeftAloneFromTheNextHierarchyChange) {
    struct Case {
        const char* what;
        std::function<void(Runtime&, SceneObject& limb, SceneObject& elsewhere)> takeAway;
        bool leftAlone;
    };
    auto marker = [](SceneObject& limb) { return limb.find("Spot"); };
    const Case cases[] = {
        {"nothing taken away", [](Runtime&, SceneObject&, SceneObject&) {}, false},
        {"its marker destroyed at once", [&](Runtime& r, SceneObject& l, SceneObject&) { r.destroyImmediate(marker(l)); },
         true},
        {"its marker destroyed at the frame's end", [&](Runtime& r, SceneObject& l, SceneObject&) { r.destroy(marker(l)); },
         true},
        {"its marker moved to the top", [&](Runtime&, SceneObject& l, SceneObject&) { marker(l)->setParent(nullptr); },
         true},
        {"its marker moved elsewhere", [&](Runtime&, SceneObject& l, SceneObject& e) { marker(l)->setParent(&e); }, true},
        {"its log destroyed", [](Runtime& r, SceneObject& l, SceneObject&) { r.destroy(l.getComponent<EventLog>()); },
         true},
    };
    AnimatorGraph& g = limbHeldGraph();
    const Vec3 moved{5, 5, 5};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OneLimb w(g);
        Runtime& own = w.rt;
        SceneObject* limb = w.limb;
        SceneObject* elsewhere = own.createObject("Shelf");
        limb->addComponent<Look>();
        std::string what = k.what;
        if (what.find("log") != std::string::npos) limb->addComponent<EventLog>();
        else own.createObject("Spot", limb);
        own.frame(0.1f);
        ASSERT_EQ(limb->localPosition(), Vec3(0, 1, 0));  // it follows
        k.takeAway(own, *limb, *elsewhere);
        own.frame(0.1f);
        own.createObject("Box", elsewhere);  // a change far from the rig
        limb->setLocalPosition(moved);
        own.frame(0.1f);
        EXPECT_EQ(limb->localPosition() == moved, k.leftAlone);
    }
}

}  // namespace
}  // namespace sf::animtest
