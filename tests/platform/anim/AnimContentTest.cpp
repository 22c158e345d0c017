// Graphs and clips written as content files, loaded through the content library.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/content/ContentLibrary.h"
#include "platform/scene/SceneObject.h"
#include "tests/platform/anim/AnimTestSupport.h"
#include "tests/support/TempDir.h"

namespace sf::animtest {
namespace {

// The content folder is found under SF_SOURCE_DIR; without that variable the path is relative to
// the working directory, so the tests then have to run from the source root.
std::string contentDir() {
    const char* src = std::getenv("SF_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/platform/anim/content";
}

class AnimContent : public AnimFixture {
protected:
    // The fixture base is constructed before this member, so the animation types, EventLog and the
    // Recorder behaviour are registered by the time any content is read.
    ContentLibrary lib{contentDir()};
};

TEST_F(AnimContent, GraphAndClipLoadWithEveryField) {
    // A cast to a reference throws std::bad_cast if the file yields another asset type, which
    // fails the test here instead of handing on a null pointer.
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

// A graph whose names name nothing, or whose clip leads back to a graph being read, is one
// fault at the offending value.
TEST_F(AnimContent, GraphsThatNameNothingOrThemselvesAreFaults) {
    // Here graph is the text written as graphs/g.json, and what is the whole expected message: the
    // file, the JSON path of the offending value and the reason.
    struct Case {
        const char* name;
        const char* graph;
        const char* what;
    };
    // Indices in the expected paths count from zero, so the first transition's target is
    // /transitions/0/to. The first two cases close a cycle, directly or through h.json, and both
    // are reported against g.json, where loading began. The source "*" matches no state name and
    // still passes, so that case faults only on its target.
    const Case cases[] = {
        {"clip is the graph", R"({"type": "AnimatorGraph", "states": [{"name": "A", "clip": "graphs/g.json"}]})",
         "graphs/g.json: /: asset contains itself"},
        {"clips name each other", R"({"type": "AnimatorGraph", "states": [{"name": "A", "clip": "graphs/h.json"}]})",
         "graphs/g.json: /: asset contains itself"},
        {"default state", R"({"type": "AnimatorGraph", "defaultState": "B", "states": [{"name": "A"}]})",
         "graphs/g.json: /defaultState: no state named \"B\""},
        {"transition target", R"({"type": "AnimatorGraph", "states": [{"name": "A"}], "transitions": [{"from": "*", "to": "C"}]})",
         "graphs/g.json: /transitions/0/to: no state named \"C\""},
        {"transition source", R"({"type": "AnimatorGraph", "states": [{"name": "A"}], "transitions": [{"from": "Z", "to": "A"}]})",
         "graphs/g.json: /transitions/0/from: no state named \"Z\""},
        {"condition parameter", R"({"type": "AnimatorGraph", "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "go"}]}]})",
         "graphs/g.json: /transitions/0/conditions/0/parameter: no parameter named \"go\""},
        {"speed parameter", R"({"type": "AnimatorGraph", "states": [{"name": "A", "speedParameter": "fast"}]})",
         "graphs/g.json: /states/0/speedParameter: no parameter named \"fast\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory and library for each case keep files and assets loaded by an earlier
        // case from answering for this one.
        sf::test::TempDir d("sf_anim");
        d.write("graphs/g.json", c.graph);
        d.write("graphs/h.json", R"({"type": "AnimatorGraph", "states": [{"name": "A", "clip": "graphs/g.json"}]})");
        ContentLibrary l(d.path());
        try {
            l.loadAsset("graphs/g.json");
            // Reached only when loading returns normally. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "no fault";
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()), c.what);
        }
    }
}

TEST_F(AnimContent, AnimatorFromASceneFilePlaysItsGraph) {
    lib.instantiateSceneFile("scenes/press.json", rt);
    SceneObject* press = rt.findByPath("Press");
    ASSERT_NE(press, nullptr);
    auto* a = press->getComponent<Animator>();
    auto* events = press->getComponent<EventLog>();
    ASSERT_TRUE(a && events);
    // Both values are read before the first frame and before anything sets them, so they are the
    // defaults the graph declares.
    EXPECT_EQ(a->getFloat("anim_speed"), 1.f);
    EXPECT_EQ(a->getInt("lineUpdated"), 3);

    // At speed 2 a frame of 0.25 s moves the clip on by 0.5 s, which gives the clip times noted
    // below.
    a->setFloat("anim_speed", 2);
    a->setBool("open", true);
    rt.frame(0.25f);  // Idle, then Press at once
    EXPECT_EQ(a->currentStateName(), "Press");
    // Cleared while Press plays, so that the condition which led into Press no longer holds once
    // the exit time brings the animator back to Idle.
    a->setBool("open", false);
    rt.frame(0.25f);  // Press at 0.5
    EXPECT_EQ(press->find("Plate")->localPosition(), Vec3(0, 0.5f, 0));
    rt.frame(0.25f);  // 1.0: the end event, then the exit-time transition
    // The state being blended to is already the current one while the transition still runs.
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_TRUE(a->isInTransition());
    const std::vector<Call> want = {{2, "SetSpeed 0.500000"}, {3, "PressFinished"}};
    EXPECT_EQ(events->calls, want);
    // Frame 3 has no "update Press": the transition is taken first, and the exit comes in place of
    // the update.
    const std::vector<Call> behaviour = {{1, "enter Press"}, {1, "update Press"}, {2, "update Press"}, {3, "exit Press"}};
    EXPECT_EQ(RecorderBehaviour::log(), behaviour);
}

}  // namespace
}  // namespace sf::animtest
