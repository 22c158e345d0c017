// Graphs and clips written as content files, loaded through the content library.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/content/ContentLibrary.h"
#include "platform/scene/SceneObject.h"
#include "tests/platform/anim/AnimTestSupport.h"

namespace sf::animtest {
namespace {

std::string contentDir() {
    const char* src = std::getenv("SF_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/platform/anim/content";
}

class AnimContent : public AnimFixture {
protected:
    ContentLibrary lib{contentDir()};
};

TEST_F(AnimContent, GraphAndClipLoadWithEveryField) {
    auto& g = dynamic_cast<AnimatorGraph&>(lib.loadAsset("graphs/press.json"));
    ASSERT_EQ(g.parameters.size(), 4u);
    EXPECT_EQ(g.parameters[1].kind, AnimParamKind::Float);
    EXPECT_EQ(g.parameters[1].defaultFloat, 1.f);
    EXPECT_EQ(g.parameters[3].defaultInt, 3);
    ASSERT_EQ(g.states.size(), 2u);
    EXPECT_EQ(g.states[1].speedParameter, "anim_speed");
    EXPECT_EQ(g.states[1].behaviours, std::vector<std::string>{"Recorder"});
    const AnimationClip* c = g.states[1].clip.get();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->events.size(), 2u);
    EXPECT_EQ(c->events[1].floatArgument, 0.5f);
    ASSERT_EQ(c->tracks.size(), 1u);
    EXPECT_EQ(c->tracks[0].keys[0].value, Vec3(0, 1, 0));
    ASSERT_EQ(g.transitions.size(), 2u);
    EXPECT_EQ(g.transitions[0].conditions[0].mode, AnimConditionMode::True);
    EXPECT_TRUE(g.transitions[1].hasExitTime);
    EXPECT_FLOAT_EQ(g.transitions[1].duration, 0.1f);

    EXPECT_THROW(lib.loadAsset("graphs/bad_mode.json"), ContentError);
}

TEST_F(AnimContent, AnimatorFromASceneFilePlaysItsGraph) {
    lib.instantiateSceneFile("scenes/press.json", rt);
    SceneObject* press = rt.findByPath("Press");
    ASSERT_NE(press, nullptr);
    auto* a = press->getComponent<Animator>();
    auto* events = press->getComponent<EventLog>();
    ASSERT_TRUE(a && events);
    EXPECT_EQ(a->getFloat("anim_speed"), 1.f);
    EXPECT_EQ(a->getInt("lineUpdated"), 3);

    a->setFloat("anim_speed", 2);
    a->setBool("open", true);
    rt.frame(0.25f);  // Idle, then Press at once
    EXPECT_EQ(a->currentStateName(), "Press");
    a->setBool("open", false);
    rt.frame(0.25f);  // Press at 0.5
    EXPECT_EQ(press->find("Plate")->localPosition(), Vec3(0, 0.5f, 0));
    rt.frame(0.25f);  // 1.0: the end event, then the exit-time transition
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_TRUE(a->isInTransition());
    const std::vector<Call> want = {{2, "SetSpeed 0.500000"}, {3, "PressFinished"}};
    EXPECT_EQ(events->calls, want);
    const std::vector<Call> behaviour = {{1, "enter Press"}, {1, "update Press"}, {2, "update Press"}, {3, "exit Press"}};
    EXPECT_EQ(RecorderBehaviour::log(), behaviour);
}

}  // namespace
}  // namespace sf::animtest
