// Lifecycle hooks and the order of one frame.
#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/scene/RuntimeService.h"
#include "tests/platform/scene/SceneTestSupport.h"

namespace sf::scenetest {
namespace {

using Lines = std::vector<std::string>;

class Lifecycle : public SceneTest {};

TEST_F(Lifecycle, CreatedAndActivatedAtOnceFirstFrameAtTheStartOfTheNextFrame) {
    spawn("a");
    EXPECT_EQ(log.of("a"), (Lines{"a.created@0", "a.activated@0"}));
    frames(2);
    EXPECT_EQ(log.of("a"), (Lines{"a.created@0", "a.activated@0", "a.firstFrame@1", "a.frame@1",
                                  "a.physics@2", "a.frame@2"}));
}

// Steps of 0.02 s come out of the time accumulated across frames.
TEST_F(Lifecycle, PhysicsStepsComeFromTheFixedStepAccumulator) {
    struct Case {
        float dt;
        float timeScale;
        int frames;
        std::vector<int> firstSteps;  // steps of the first frames (checked when given)
        int total;
    };
    const Case cases[] = {
        {kFrame60, 1, 60, {0, 1, 1, 1, 1, 1, 0, 1}, 50},
        {0.02f, 1, 50, {1, 1, 1}, 50},
        {0.05f, 1, 4, {2, 3, 2, 3}, 10},
        {kFrame60, 0.5f, 60, {0, 0, 1, 0, 1, 0}, 25},
        {kFrame60, 0, 30, {0, 0}, 0},
        {1.0f, 1, 1, {16}, 16},  // a hitch counts as a third of a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + " scale " + std::to_string(c.timeScale));
        Runtime local;
        local.setTimeScale(c.timeScale);
        bool flagSeenInStep = true;
        record(local.createObject("p"), "p", [&](Recorder& self, const char* hook) {
            if (std::string_view(hook) == "physics") flagSeenInStep &= self.runtime().inPhysicsStep();
            if (std::string_view(hook) == "frame") flagSeenInStep &= !self.runtime().inPhysicsStep();
        });
        log.clear();
        for (int f = 1; f <= c.frames; ++f) local.frame(c.dt);
        for (size_t f = 0; f < c.firstSteps.size(); ++f)
            EXPECT_EQ(log.count("p", "physics@" + std::to_string(f + 1)), c.firstSteps[f]) << "frame " << f + 1;
        EXPECT_EQ(log.count("p", "physics"), c.total);
        EXPECT_TRUE(flagSeenInStep);
    }
}

TEST_F(Lifecycle, ActivationFollowsTheObjectItsAncestorsAndTheEnabledFlag) {
    Recorder* p = spawn("p");
    Recorder* c = spawn("c", &p->object());
    SceneObject& po = p->object();
    SceneObject& co = c->object();
    frames(1);
    log.clear();

    po.setActive(false);  // the child goes with its parent
    EXPECT_EQ(log.lines, (Lines{"p.deactivated@1", "c.deactivated@1"}));
    EXPECT_TRUE(co.activeSelf());
    EXPECT_FALSE(co.activeInHierarchy());
    EXPECT_FALSE(c->isActiveAndEnabled());
    frames(1);
    EXPECT_EQ(log.count("c", "frame"), 0);

    po.setActive(true);
    po.setActive(true);  // no change, no call
    frames(1);           // started before: no second onFirstFrame
    EXPECT_EQ(log.lines, (Lines{"p.deactivated@1", "c.deactivated@1", "p.activated@2", "c.activated@2",
                                "p.physics@3", "c.physics@3", "p.frame@3", "c.frame@3"}));
    log.clear();

    co.setActive(false);
    po.setActive(false);
    po.setActive(true);  // the child's own flag keeps it off
    EXPECT_EQ(log.lines, (Lines{"c.deactivated@3", "p.deactivated@3", "p.activated@3"}));
    log.clear();

    c->setEnabled(false);  // object inactive: only the flag changes
    co.setActive(true);    // disabled: stays off
    EXPECT_TRUE(log.lines.empty());
    c->setEnabled(true);
    c->setEnabled(false);
    c->setEnabled(false);
    EXPECT_EQ(log.lines, (Lines{"c.activated@3", "c.deactivated@3"}));
    log.clear();

    // A component added under an inactive parent is created when it first becomes active.
    po.setActive(false);
    spawn("late", &po);
    EXPECT_TRUE(log.of("late").empty());
    po.setActive(true);
    frames(1);
    EXPECT_EQ(log.of("late"), (Lines{"late.created@3", "late.activated@3", "late.firstFrame@4", "late.physics@4",
                                     "late.frame@4"}));
    log.clear();

    // Moving under an inactive object deactivates; moving back to the scene root reactivates.
    SceneObject* shelf = rt.createObject("shelf");
    shelf->setActive(false);
    SceneObject* lo = po.find("late");
    lo->setParent(shelf);
    lo->setParent(nullptr);
    EXPECT_EQ(log.lines, (Lines{"late.deactivated@4", "late.activated@4"}));
    EXPECT_TRUE(lo->activeInHierarchy());
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    Ref<SceneObject> victim;
    bool presentDuringFrame = false;
    spawn("a", nullptr, [&](Recorder& self, const char* hook) {
        if (std::string_view(hook) != "frame" || self.runtime().frameCount() != 2) return;
        self.runtime().destroy(victim.get());
        presentDuringFrame = victim.alive() && victim->destroyPending();
    });
    Recorder* v = spawn("v");
    spawn("vc", &v->object());
    victim = &v->object();
    Ref<Recorder> childRecorder = v->object().child(0)->getComponent<Recorder>();
    frames(1);
    log.clear();

    frames(1);
    EXPECT_TRUE(presentDuringFrame);
    // v is after a in the call order, so it still gets this frame's call.
    EXPECT_EQ(log.of("v"), (Lines{"v.physics@2", "v.frame@2", "v.deactivated@2", "v.destroyed@2"}));
    EXPECT_EQ(log.of("vc"), (Lines{"vc.physics@2", "vc.frame@2", "vc.deactivated@2", "vc.destroyed@2"}));
    EXPECT_FALSE(victim.alive());
    EXPECT_FALSE(childRecorder.alive());
    EXPECT_EQ(rt.findByPath("v"), nullptr);
    log.clear();
    frames(1);
    EXPECT_TRUE(log.of("v").empty());
    EXPECT_EQ(log.count("a", "frame"), 1);
}

// Roots and children leave their list without a search; the rest keep their order, their places
// and their indexed paths through removals of every size, and a moved object keeps working after.
TEST_F(Lifecycle, ObjectListsKeepTheirOrderThroughRemovals) {
    for (const bool underParent : {false, true}) {
        SCOPED_TRACE(underParent ? "children of one parent" : "roots");
        Runtime& r = rt;
        SceneObject* holder = underParent ? r.createObject("holder") : nullptr;
        SceneObject* elsewhere = r.createObject("elsewhere");
        const ObjectList& list = holder ? holder->children() : r.roots();
        std::vector<SceneObject*> kept(list.begin(), list.end());  // what was there before
        std::vector<SceneObject*> made;
        for (int i = 0; i < 200; ++i) made.push_back(r.createObject(i % 2 ? "odd" : "even", holder));
        auto expectList = [&](const std::vector<SceneObject*>& want) {
            EXPECT_EQ(list.toVector(), want);
            ASSERT_EQ(list.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(list.at(i), want[i]);
                EXPECT_EQ(want[i]->siblingIndex(), int(i));
            }
        };
        // Every third one in one frame (holes enough to squeeze the list), then the last ones one
        // by one (holes at the end go at once), then the first one made.
        for (size_t i = 0; i < made.size(); ++i) {
            if (i % 3 == 0)
                r.destroy(made[i]);
            else
                kept.push_back(made[i]);
        }
        frames(1);
        expectList(kept);
        for (int i = 0; i < 5; ++i) {
            r.destroyImmediate(kept.back());
            kept.pop_back();
        }
        const auto firstMade = std::find(kept.begin(), kept.end(), made[1]);
        r.destroyImmediate(*firstMade);
        kept.erase(firstMade);
        expectList(kept);
        EXPECT_EQ(list.back(), kept.back());

        // Indexed paths count what is left.
        std::vector<SceneObject*> odd;
        for (SceneObject* o : kept)
            if (o->name() == "odd") odd.push_back(o);
        ASSERT_GT(odd.size(), 3u);
        const std::string oddPath = holder ? "holder/odd[3]" : "odd[3]";
        EXPECT_EQ(r.findByPath(oddPath), odd[3]);
        EXPECT_EQ(odd[3]->path(), oddPath);

        // One moved to the front, and one taken elsewhere and brought back (at the end now).
        SceneObject* moved = kept[10];
        moved->setSiblingIndex(0);
        kept.erase(kept.begin() + 10);
        kept.insert(kept.begin(), moved);
        expectList(kept);
        SceneObject* away = kept[3];
        away->setParent(elsewhere);
        kept.erase(kept.begin() + 3);
        expectList(kept);
        away->setParent(holder);
        kept.push_back(away);
        expectList(kept);
        r.destroyImmediate(moved);
        kept.erase(kept.begin());
        expectList(kept);

        for (SceneObject* o : std::vector<SceneObject*>(r.roots().begin(), r.roots().end())) r.destroyImmediate(o);
    }
}

TEST_F(Lifecycle, DestroyWithDelayWaitsForGameTime) {
    Recorder* v = spawn("v");
    Ref<SceneObject> obj = &v->object();
    rt.destroy(&v->object(), 0.5f);
    EXPECT_FALSE(obj->destroyPending());  // still a normal object until the time comes
    frames(29);
    EXPECT_TRUE(obj.alive());
    EXPECT_EQ(log.count("v", "frame"), 29);
    frames(1);  // game time 0.5
    EXPECT_FALSE(obj.alive());
    EXPECT_EQ(log.of("v").back(), "v.destroyed@30");
}

TEST_F(Lifecycle, DestroyingAComponentDeactivatesItAtOnceAndFreesItAtTheEndOfTheFrame) {
    SceneObject* o = rt.createObject("o");
    o->addComponent<Inert>();
    Recorder* r = record(o, "r");
    Ref<Recorder> ref = r;
    frames(1);
    log.clear();

    rt.destroy(r);
    EXPECT_EQ(log.lines, (Lines{"r.deactivated@1"}));
    EXPECT_EQ(o->getComponent<Recorder>(), nullptr);
    EXPECT_TRUE(ref.alive());
    frames(1);
    EXPECT_EQ(log.lines, (Lines{"r.deactivated@1", "r.destroyed@2"}));
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(o->components().size(), 1u);
    EXPECT_TRUE(o->activeInHierarchy());
}

// A component waiting for the end of the frame may be freed early with its object, or free
// its object from its own onDestroyed: either way it gets exactly one onDestroyed.
TEST_F(Lifecycle, PendingComponentFreedWithItsObjectStillGetsOnDestroyedOnce) {
    enum class ObjectGoes { Immediately, AtEndOfFrame, FromTheHook };
    for (ObjectGoes how : {ObjectGoes::Immediately, ObjectGoes::AtEndOfFrame, ObjectGoes::FromTheHook}) {
        SCOPED_TRACE(int(how));
        SceneObject* o = rt.createObject("o");
        Ref<SceneObject> obj = o;
        Recorder* r = record(o, "r", [how](Recorder& self, const char* hook) {
            if (how == ObjectGoes::FromTheHook && std::string_view(hook) == "destroyed")
                self.runtime().destroyImmediate(&self.object());
        });
        record(o, "k");
        frames(1);
        log.clear();
        rt.destroy(r);
        if (how == ObjectGoes::Immediately) rt.destroyImmediate(o);
        if (how == ObjectGoes::AtEndOfFrame) rt.destroy(o);
        frames(1);
        EXPECT_EQ(log.count("r", "deactivated"), 1);
        EXPECT_EQ(log.count("r", "destroyed"), 1);
        EXPECT_EQ(log.count("k", "destroyed"), 1);
        EXPECT_FALSE(obj.alive());
    }
}

// A component that never became active (inactive object, template) has no place in the hook
// lists; destroying it must neither call it nor disturb the listed ones.
TEST_F(Lifecycle, NeverActivatedComponentGetsNoHooksAndLeavesTheListedOnesAlone) {
    spawn("a");
    frames(1);
    SceneObject* dormant = rt.createObject("dormant");
    dormant->setActive(false);
    record(dormant, "d");
    SceneObject* templ = rt.createTemplateObject("templ");
    record(templ, "t");
    rt.destroy(dormant);
    rt.destroyImmediate(templ);
    frames(3);
    EXPECT_TRUE(log.of("d").empty());
    EXPECT_TRUE(log.of("t").empty());
    EXPECT_EQ(log.count("a", "frame"), 4);
    EXPECT_EQ(log.count("a", "physics"), 3);  // frames 2, 3 and 4 of 1/60 s
}

Routine callAfterOneFrame(std::function<void()> fn) {
    co_await nextFrame();
    fn();
}

TEST_F(Lifecycle, ObjectsSpawnedDuringTheFrameStartInTheNextFrame) {
    Recorder* a = spawn("a", nullptr, [&](Recorder& self, const char* hook) {
        if (std::string_view(hook) == "frame" && self.runtime().frameCount() == 1) spawn("fromFrame");
        if (std::string_view(hook) == "physics" && self.runtime().frameCount() == 2) spawn("fromPhysics");
    });
    a->startRoutine(callAfterOneFrame([&] { spawn("fromRoutine"); }));
    frames(3);
    for (const char* who : {"fromFrame", "fromRoutine"}) {
        const std::string w = who;
        EXPECT_EQ(log.of(w), (Lines{w + ".created@1", w + ".activated@1", w + ".firstFrame@2", w + ".physics@2",
                                    w + ".frame@2", w + ".physics@3", w + ".frame@3"}));
    }
    EXPECT_EQ(log.of("fromPhysics"), (Lines{"fromPhysics.created@2", "fromPhysics.activated@2",
                                            "fromPhysics.firstFrame@3", "fromPhysics.physics@3",
                                            "fromPhysics.frame@3"}));
}

TEST_F(Lifecycle, ComponentDeactivatingItselfInsideAHook) {
    struct Case {
        const char* hook;
        bool viaEnabled;  // setEnabled(false) instead of deactivating the object
        Lines expected;   // frames 1..3 of 0.02 s, then reactivation and frame 4
    };
    const Case cases[] = {
        {"created", false, {"s.created@0", "s.activated@3", "s.firstFrame@4", "s.physics@4", "s.frame@4"}},
        {"activated", false,
         {"s.created@0", "s.activated@0", "s.deactivated@0", "s.activated@3", "s.firstFrame@4", "s.physics@4",
          "s.frame@4"}},
        {"firstFrame", false,
         {"s.created@0", "s.activated@0", "s.firstFrame@1", "s.deactivated@1", "s.activated@3", "s.physics@4",
          "s.frame@4"}},
        {"physics", false,
         {"s.created@0", "s.activated@0", "s.firstFrame@1", "s.physics@1", "s.deactivated@1", "s.activated@3",
          "s.physics@4", "s.frame@4"}},
        {"frame", false,
         {"s.created@0", "s.activated@0", "s.firstFrame@1", "s.physics@1", "s.frame@1", "s.deactivated@1",
          "s.activated@3", "s.physics@4", "s.frame@4"}},
        {"frame", true,
         {"s.created@0", "s.activated@0", "s.firstFrame@1", "s.physics@1", "s.frame@1", "s.deactivated@1",
          "s.activated@3", "s.physics@4", "s.frame@4"}},
        {"physics", true,
         {"s.created@0", "s.activated@0", "s.firstFrame@1", "s.physics@1", "s.deactivated@1", "s.activated@3",
          "s.physics@4", "s.frame@4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hook) + (c.viaEnabled ? " via enabled" : " via object"));
        Runtime local;
        log.clear();
        bool done = false;
        // A sibling listed before and one after, so a removal during a walk is visible.
        SceneObject* before = local.createObject("before");
        record(before, "before");
        SceneObject* o = local.createObject("s");
        Recorder* s = record(o, "s", [&](Recorder& self, const char* hook) {
            if (done || std::string_view(hook) != c.hook) return;
            done = true;
            if (c.viaEnabled) self.setEnabled(false);
            else self.object().setActive(false);
        });
        record(local.createObject("after"), "after");
        for (int f = 0; f < 3; ++f) local.frame(0.02f);
        if (c.viaEnabled) s->setEnabled(true);
        else o->setActive(true);
        local.frame(0.02f);
        EXPECT_EQ(log.of("s"), c.expected);
        for (const char* other : {"before", "after"}) {
            EXPECT_EQ(log.count(other, "frame"), 4) << other;
            EXPECT_EQ(log.count(other, "physics"), 4) << other;
        }
    }
}

// Inert declares no hook: toggling and destroying many of them between the Recorders must not
// change who is called or in what order.
TEST_F(Lifecycle, TypeWithoutHooksTakesNoPartInTheFrame) {
    EXPECT_EQ(typeOf<Inert>().hookMask, 0u);
    EXPECT_NE(typeOf<Recorder>().hookMask, 0u);
    std::vector<Inert*> inerts;
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = rt.createObject("o" + std::to_string(i));
        inerts.push_back(o->addComponent<Inert>());
        record(o, "r" + std::to_string(i));
        inerts.push_back(rt.createObject("inert")->addComponent<Inert>());
    }
    frames(1);
    for (size_t i = 0; i < inerts.size(); i += 2) inerts[i]->setEnabled(false);
    inerts[1]->object().setActive(false);
    inerts[1]->object().setActive(true);
    rt.destroy(inerts[3]);
    rt.destroy(&inerts[5]->object());
    frames(2);
    for (uint64_t f = 1; f <= 3; ++f) {
        Lines calls;
        for (const std::string& l : log.lines)
            if (l.find(".frame@" + std::to_string(f)) != std::string::npos) calls.push_back(l);
        const std::string at = "@" + std::to_string(f);
        EXPECT_EQ(calls, (Lines{"r0.frame" + at, "r1.frame" + at, "r2.frame" + at, "r3.frame" + at}));
    }
}

// Components switching each other on and off from inside the walks: afterwards every active
// component is called exactly once per frame and no inactive one is called.
TEST_F(Lifecycle, HookListsStayConsistentWhenHooksSwitchOtherComponents) {
    constexpr int kCount = 40;
    std::vector<Recorder*> all;
    std::vector<SceneObject*> objects;
    bool churn = true;
    Random random(7);
    Reaction toggleOthers = [&](Recorder&, const char* hook) {
        if (!churn || (std::string_view(hook) != "frame" && std::string_view(hook) != "physics")) return;
        for (int k = 0; k < 2; ++k) {
            const int i = random.range(0, int(all.size()));
            switch (random.range(0, 4)) {
                case 0: objects[size_t(i)]->setActive(!objects[size_t(i)]->activeSelf()); break;
                case 1: all[size_t(i)]->setEnabled(!all[size_t(i)]->enabled()); break;
                case 2: objects[size_t(i)]->setActive(false); objects[size_t(i)]->setActive(true); break;
                default: break;
            }
        }
    };
    for (int i = 0; i < kCount; ++i) {
        // Pairs share an object, so object switches move two list entries at once.
        SceneObject* o = i % 2 == 0 ? rt.createObject("o" + std::to_string(i)) : objects.back();
        objects.push_back(o);
        all.push_back(record(o, "r" + std::to_string(i), toggleOthers));
    }
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        churn = true;
        frames(3);
        churn = false;
        frames(1);  // the first-frame queue settles
        log.clear();
        frames(1);
        const std::string at = "@" + std::to_string(rt.frameCount());
        for (int i = 0; i < kCount; ++i) {
            const std::string label = "r" + std::to_string(i);
            EXPECT_EQ(log.count(label, "frame" + at), all[size_t(i)]->isActiveAndEnabled() ? 1 : 0) << label;
        }
    }
}

// A hook calls its components in the order they were listed: first frames in activation
// order, and a component that comes back joins at the end. Removals keep the others' order.
TEST_F(Lifecycle, AHookCallsComponentsInTheOrderTheyWereListed) {
    std::vector<Recorder*> r;
    for (const char* label : {"a", "b", "c", "d", "e"}) r.push_back(spawn(label));
    frames(1);
    auto frameOrder = [&] {
        log.clear();
        frames(1);
        Lines order;
        for (const std::string& l : log.lines)
            if (l.find(".frame@") != std::string::npos) order.push_back(l.substr(0, l.find('.')));
        return order;
    };
    EXPECT_EQ(frameOrder(), (Lines{"a", "b", "c", "d", "e"}));

    r[1]->object().setActive(false);
    r[1]->object().setActive(true);  // started already: listed again at once, at the end
    r[3]->setEnabled(false);
    rt.destroy(&r[2]->object());
    EXPECT_EQ(frameOrder(), (Lines{"a", "c", "e", "b"}));  // c goes at the end of this frame
    r[3]->setEnabled(true);
    r[0]->object().setActive(false);
    EXPECT_EQ(frameOrder(), (Lines{"e", "b", "d"}));
    // Holes left by many removals at once are closed without reordering.
    r[0]->object().setActive(true);
    r[4]->object().setActive(false);
    r[1]->object().setActive(false);
    EXPECT_EQ(frameOrder(), (Lines{"d", "a"}));
}

// A service made on demand belongs to its runtime: another runtime makes its own, and it is
// freed with the runtime that made it, not kept for the rest of the process.
struct CountedService : RuntimeSystem {
    static inline int live = 0;
    explicit CountedService(Runtime&) { ++live; }
    ~CountedService() override { --live; }
};

TEST(RuntimeService, EachRuntimeOwnsTheServicesMadeForIt) {
    auto a = std::make_unique<Runtime>();
    Runtime b;
    CountedService& sa = serviceOf<CountedService>(*a);
    EXPECT_EQ(&serviceOf<CountedService>(*a), &sa);
    EXPECT_NE(&serviceOf<CountedService>(b), &sa);
    EXPECT_EQ(CountedService::live, 2);
    a.reset();
    EXPECT_EQ(CountedService::live, 1);
    EXPECT_EQ(b.system<CountedService>(), &serviceOf<CountedService>(b));
}

// Lookups by type are remembered, and forgotten whenever the system list changes: a system
// added after a lookup that found none is found, a removed one is no longer answered, and a
// derived system answers for its base.
struct BaseService : RuntimeSystem {};
struct DerivedService : BaseService {};
TEST(RuntimeService, TypeLookupsFollowTheSystemList) {
    Runtime rt;
    EXPECT_EQ(rt.system<BaseService>(), nullptr);
    DerivedService d;
    rt.addSystem(&d);
    EXPECT_EQ(rt.system<BaseService>(), &d);
    EXPECT_EQ(rt.system<DerivedService>(), &d);
    BaseService b;
    rt.addSystem(&b);
    EXPECT_EQ(rt.system<BaseService>(), &d);  // the first in the list
    rt.removeSystem(&d);
    EXPECT_EQ(rt.system<BaseService>(), &b);
    EXPECT_EQ(rt.system<DerivedService>(), nullptr);
    rt.removeSystem(&b);
}

// Records the systems' steps into the same log as the hooks.
struct OrderSystem : RuntimeSystem {
    Runtime* rt = nullptr;
    void note(const std::string& what) { gLog->add("system." + what + "@" + std::to_string(rt->frameCount())); }
    void physicsStep(float) override { note("physics"); }
    void navigation(float) override { note("navigation"); }
    void animation(float) override { note("animation"); }
    void tweens(float) override { note("tweens"); }
    void endOfFrame() override { note("endOfFrame"); }
    void objectDestroyed(SceneObject& o) override { note("objectDestroyed(" + o.name() + ")"); }
};

Routine noteAfterOneFrame() {
    co_await nextFrame();
    gLog->add("routine@" + std::to_string(Runtime::current()->frameCount()));
}

TEST_F(Lifecycle, OneFrameRunsItsStepsInTheDocumentedOrder) {
    OrderSystem system;
    system.rt = &rt;
    rt.addSystem(&system);
    Recorder* b = spawn("b");
    frames(1, 0.02f);
    Recorder* a = spawn("a");  // first frame next frame
    a->startRoutine(noteAfterOneFrame());
    a->startTimer(0, 0, [](Component& c) { gLog->add("timer@" + std::to_string(c.runtime().frameCount())); });
    rt.destroy(&b->object());
    log.clear();

    frames(1, 0.02f);  // exactly one physics step
    EXPECT_EQ(log.lines, (Lines{
                             "a.firstFrame@2",                    // 2
                             "b.physics@2", "a.physics@2",        // 3
                             "system.physics@2",                  //
                             "b.frame@2", "a.frame@2",            // 4
                             "routine@2", "timer@2",              // 5
                             "system.navigation@2",               // 6
                             "system.animation@2",                // 7
                             "system.tweens@2",                   // 8
                             "b.deactivated@2", "b.destroyed@2",  // 9
                             "system.objectDestroyed(b)@2", "system.endOfFrame@2",
                         }));
    rt.removeSystem(&system);
}

TEST(RuntimeCurrent, IsTheNewestRuntimeStillAlive) {
    auto a = std::make_unique<Runtime>();
    EXPECT_EQ(Runtime::current(), a.get());
    auto b = std::make_unique<Runtime>();
    EXPECT_EQ(Runtime::current(), b.get());
    auto c = std::make_unique<Runtime>();
    b.reset();  // out of order
    EXPECT_EQ(Runtime::current(), c.get());
    c.reset();
    EXPECT_EQ(Runtime::current(), a.get());
    a.reset();
    EXPECT_EQ(Runtime::current(), nullptr);
}

}  // namespace
}  // namespace sf::scenetest
