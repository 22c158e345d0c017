// Two sessions of the first shop in one process, played in turn: neither sees the other's
// objects, through Refs, the current runtime, the draw list or the services.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "app/shopfloor/Install.h"
#include "platform/audio/Audio.h"
#include "platform/camera/AudioListener.h"
#include "platform/camera/Screen.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/mesh/MeshRenderer.h"
#include "platform/scene/Runtime.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Canvas.h"
#include "platform/sim/Simulation.h"

namespace sf::test {
namespace {

constexpr int kFirstShop = 2;

std::unique_ptr<Simulation> openShop(uint64_t seed) {
    app::installGame();
    SimOptions o;
    o.scene = kFirstShop;
    o.session.seed = seed;
    auto sim = std::make_unique<Simulation>(o);
    EXPECT_EQ(sim->setup(), 0);
    return sim;
}

// Notes which runtime is current while a runtime's frame runs its systems.
struct CurrentProbe final : RuntimeSystem {
    std::set<Runtime*> seen;
    void navigation(float) override { seen.insert(Runtime::current()); }
};

Routine markAfter(float s, bool& done) {
    co_await seconds(s);
    done = true;
}

std::vector<SceneObject*> objectsOf(Runtime& rt) {
    std::vector<SceneObject*> all;
    rt.forEachObject([&](SceneObject& o) { all.push_back(&o); });
    return all;
}

TEST(TwoSessions, NeitherSeesTheOthersObjects) {
    auto a = openShop(1);
    auto b = openShop(2);
    Runtime& ra = a->runtime();
    Runtime& rb = b->runtime();
    for (int i = 0; i < 30; ++i) {
        a->step();
        b->step();
    }

    // Refs: every object of one session is that session's and reached through its own Refs.
    // The exception is the game's own: its managers' `instance` links are one per process, so
    // the second shop's leaderboard takes its rows from the first shop's pool (PoolSystem keeps
    // the first instance made).
    std::vector<SceneObject*> inA = objectsOf(ra), inB = objectsOf(rb);
    ASSERT_FALSE(inA.empty());
    std::set<SceneObject*> setA(inA.begin(), inA.end());
    for (SceneObject* o : inB) {
        if (o->path().starts_with("LeaderBoard/Board/List/Viewport/Content/LeaderboardRow")) continue;
        Ref<SceneObject> r = o;
        EXPECT_EQ(r.get(), o);
        EXPECT_EQ(&o->runtime(), &rb) << o->path();
        EXPECT_EQ(r.index() >> detail::kHandleSlotBits, rb.handles().number()) << o->path();
        EXPECT_EQ(setA.count(r.get()), 0u);
        for (Component* c : o->components()) EXPECT_EQ(&Ref<Component>(c)->runtime(), &rb);
    }
    EXPECT_NE(ra.findByPath("Player"), rb.findByPath("Player"));
    EXPECT_EQ(&ra.findByPath("Player")->runtime(), &ra);

    // The current runtime: each frame runs with its own runtime current, whichever is newer.
    CurrentProbe probeA, probeB;
    ra.addSystem(&probeA);
    rb.addSystem(&probeB);
    a->step();
    b->step();
    a->step();
    ra.removeSystem(&probeA);
    rb.removeSystem(&probeB);
    EXPECT_EQ(probeA.seen, std::set<Runtime*>{&ra});
    EXPECT_EQ(probeB.seen, std::set<Runtime*>{&rb});
    EXPECT_EQ(Runtime::current(), &rb);  // outside any frame: the newest
    {
        Runtime::Scope scope(ra);
        EXPECT_EQ(Runtime::current(), &ra);
    }
    EXPECT_EQ(Runtime::current(), &rb);

    // A routine started on one session from outside any frame waits on that session's clock,
    // not on the clock of the session that ran last (here far ahead).
    for (int i = 0; i < 600; ++i) b->step();
    Component* host = ra.findByPath("Player")->components().front();
    bool done = false;
    (void)host->startRoutine(markAfter(0.5f, done));
    a->step();
    EXPECT_FALSE(done);
    for (int i = 0; i < 30; ++i) a->step();
    EXPECT_TRUE(done);

    // The draw lists (meshes, canvases) and the cameras: each runtime's own.
    const auto& drawA = MeshRenderer::activeRenderers(ra);
    const auto& drawB = MeshRenderer::activeRenderers(rb);
    ASSERT_FALSE(drawA.empty());
    ASSERT_FALSE(drawB.empty());
    for (const MeshRenderer* m : drawA) EXPECT_EQ(&m->runtime(), &ra);
    for (const MeshRenderer* m : drawB) EXPECT_EQ(&m->runtime(), &rb);
    ASSERT_FALSE(Canvas::activeCanvases(ra).empty());
    for (const Canvas* c : Canvas::activeCanvases(ra)) EXPECT_EQ(&c->runtime(), &ra);
    for (const Canvas* c : Canvas::activeCanvases(rb)) EXPECT_EQ(&c->runtime(), &rb);
    ASSERT_NE(VirtualCamera::live(ra), nullptr);
    EXPECT_EQ(&VirtualCamera::live(ra)->runtime(), &ra);
    EXPECT_EQ(&VirtualCamera::live(rb)->runtime(), &rb);
    ASSERT_NE(AudioListener::active(ra), nullptr);
    EXPECT_EQ(&AudioListener::active(rb)->runtime(), &rb);

    // Services: one of each per session, and what one session does reaches only its own.
    EXPECT_NE(&Audio::of(ra), &Audio::of(rb));
    EXPECT_NE(&Haptics::of(ra), &Haptics::of(rb));
    Screen::of(ra).setSize({400, 800});
    EXPECT_EQ(Screen::of(rb).size().x, Screen::kDefaultSize.x);
    const int playsB = Audio::of(rb).playCount();
    const int pulsesB = Haptics::of(rb).pulseCount();
    EXPECT_TRUE(Audio::of(ra).play("click"));
    EXPECT_TRUE(Haptics::of(ra).pulse(20));
    EXPECT_EQ(Audio::of(rb).playCount(), playsB);
    EXPECT_EQ(Haptics::of(rb).pulseCount(), pulsesB);

    // Once a session is gone its Refs read as empty, while the other plays on untouched.
    std::vector<Ref<SceneObject>> refsB;
    for (SceneObject* o : inB)
        if (&o->runtime() == &rb) refsB.push_back(o);
    const size_t countA = ra.objectCount();
    b.reset();
    for (const Ref<SceneObject>& r : refsB) EXPECT_FALSE(r.alive());
    for (int i = 0; i < 60; ++i) a->step();
    for (const Ref<SceneObject>& r : refsB) EXPECT_FALSE(r.alive());
    EXPECT_GE(ra.objectCount(), countA / 2);
    EXPECT_NE(ra.findByPath("Player"), nullptr);
}

}  // namespace
}  // namespace sf::test
