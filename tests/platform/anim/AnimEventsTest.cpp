// Animation events: the frame they fire on at any speed, once per loop, in time order, the
// operations they reach, and the trace.
#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "tests/platform/anim/AnimTestSupport.h"

namespace sf::animtest {
namespace {

class AnimEvents : public AnimFixture {};

struct SpeedCase {
    float stateSpeed;
    float speedParam;  // the "anim_speed" parameter
    // Frame 1 enters the state at time 0; frame n has advanced (n - 1) / 60 s x speed.
    uint64_t quarterFrame;  // the event at 0.25 s
    uint64_t endFrame;      // the event at 1.0 s
};

TEST_F(AnimEvents, FireOnTheFrameTheirTimeIsReachedAtAnySpeed) {
    const SpeedCase cases[] = {
        {0.5f, 1, 31, 121}, {1, 1, 16, 61}, {2, 1, 9, 31}, {4, 1, 5, 16},
        {1, 2, 9, 31},      {2, 2, 5, 16},  {1, 0.5f, 31, 121},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.stateSpeed) + " x " + std::to_string(c.speedParam));
        AnimatorGraph& g = graph();
        AnimParameter speed = param("anim_speed", AnimParamKind::Float);
        speed.defaultFloat = 1;
        g.parameters = {speed};
        // The later event is listed first, so the expected order can only come from the event
        // times. The clip is longer than both, which keeps the second event away from the clip's
        // end.
        AnimState& s = addState(g, "Wash", &clip(2.0f, false, {event(1.0f, "PressFinished"), event(0.25f, "StartWashing")}));
        s.speed = c.stateSpeed;
        s.speedParameter = "anim_speed";
        Animator* a = spawn(g);
        a->setFloat("anim_speed", c.speedParam);
        // The runtime is shared by all the cases, so its frame count runs on and expectations are
        // offset from here. The second case starts at frame 201, which puts its events on frames
        // 216 and 261.
        uint64_t first = rt.frameCount() + 1;
        // The slowest case needs 121 frames, and the rest would reveal an event firing a second
        // time.
        frames(200, 1.0f / 60);
        const std::vector<Call> want = {{first - 1 + c.quarterFrame, "StartWashing"},
                                        {first - 1 + c.endFrame, "PressFinished"}};
        EXPECT_EQ(log->calls, want);
        // The animator goes before the next case spawns its own. From here log points at a
        // component on its way out, until spawn replaces it.
        rt.destroy(&a->object());
    }
}

TEST_F(AnimEvents, EventAtTimeZeroOfALoopFiresEveryLoop) {
    AnimatorGraph& g = graph();
    addState(g, "Spin", &clip(0.5f, true, {event(0.25f, "Tock"), event(0.0f, "Tick")}));
    spawn(g);
    // Five steps make one loop, so Tick comes on frames 1, 6, 11, 16 and 21. Tock at 0.25 lies
    // between frame 3 (0.2) and frame 4 (0.3), so it fires on frame 4 and every fifth frame after
    // that.
    frames(21, 0.1f);  // time 0 .. 2.0
    const std::vector<Call> want = {{1, "Tick"},  {4, "Tock"},  {6, "Tick"},  {9, "Tock"}, {11, "Tick"},
                                    {14, "Tock"}, {16, "Tick"}, {19, "Tock"}, {21, "Tick"}};
    EXPECT_EQ(log->calls, want);
}

TEST_F(AnimEvents, AStepCrossingSeveralLoopsFiresEachEventOncePerLoopInOrder) {
    AnimatorGraph& g = graph();
    AnimState& s = addState(g, "Spin", &clip(0.5f, true, {event(0.25f, "Tock"), event(0.0f, "Tick"), event(0.5f, "StartWashing")}));
    s.speed = 12;  // 1.2 clip seconds per 0.1 s frame: 2.4 loops
    spawn(g);
    frames(2, 0.1f);
    // Frame 2 covers 0 to 1.2: Tock at 0.25, the end event and then the next loop's Tick at 0.5,
    // Tock at 0.75, and the same pair at 1.0. The end of one loop and the start of the next are
    // the same instant, and the end event goes first.
    const std::vector<Call> want = {{1, "Tick"}, {2, "Tock"}, {2, "StartWashing"}, {2, "Tick"},
                                    {2, "Tock"}, {2, "StartWashing"}, {2, "Tick"}};
    EXPECT_EQ(log->calls, want);
    // The next step starts where this one ended (1.2): nothing fires twice.
    log->calls.clear();
    rt.frame(0.1f);  // 1.2 .. 2.4
    EXPECT_EQ(log->names(), (std::vector<std::string>{"Tock", "StartWashing", "Tick", "Tock", "StartWashing",
                                                      "Tick", "Tock"}));
}

TEST_F(AnimEvents, AClipPlayedOnceFiresItsEndEventOnceAndHolds) {
    AnimatorGraph& g = graph();
    // 3 x 0.1f falls short of 0.3f by a rounding error: still the fourth frame.
    addState(g, "Press", &clip(0.5f, false, {event(0.5f, "PressFinished"), event(0.3f, "Tick")}));
    Animator* a = spawn(g);
    frames(20, 0.1f);
    // Frame 6 is clip time 0.5, the very end. The 14 frames after it add no calls, so neither
    // event repeats while the clip is held.
    const std::vector<Call> want = {{4, "Tick"}, {6, "PressFinished"}};
    EXPECT_EQ(log->calls, want);
    EXPECT_EQ(a->currentStateName(), "Press");
    // The time keeps counting past the end instead of stopping at 1, although the clip no longer
    // fires anything.
    EXPECT_GT(a->normalizedTime(), 1.f);
}

TEST_F(AnimEvents, CallEveryComponentWithTheOperationPassingTheArgument) {
    AnimatorGraph& g = graph();
    AnimEvent speed = event(0.1f, "SetSpeed");
    speed.floatArgument = 2.5f;
    AnimEvent count = event(0.1f, "SetCount");
    count.intArgument = 7;
    AnimEvent open = event(0.1f, "SetOpen");
    // A bool operation takes its argument from the integer field, where 1 arrives as true.
    open.intArgument = 1;
    AnimEvent say = event(0.1f, "Say");
    say.stringArgument = "hello";
    // All five events share one time, so they are expected in the order listed. The last names an
    // operation that EventLog does not describe: it must leave no call and not disturb the others.
    addState(g, "Run", &clip(1.0f, false, {speed, count, open, say, event(0.1f, "NoSuchOperation")}));
    Animator* a = spawn(g);
    // Added after spawn, so log still refers to the first component and the two can be compared.
    EventLog* second = a->object().addComponent<EventLog>();
    frames(2, 0.1f);
    const std::vector<std::string> want = {"SetSpeed 2.500000", "SetCount 7", "SetOpen true", "Say hello"};
    EXPECT_EQ(log->names(), want);
    EXPECT_EQ(second->names(), want);
}

TEST_F(AnimEvents, AreTracedWithObjectPathAndName) {
    std::string trace;
    rt.trace().captureTo(&trace);
    AnimatorGraph& g = graph();
    addState(g, "Drive", &clip(1.0f, false, {event(0.0f, "TruckMovement")}));
    SceneObject* parent = rt.createObject("Yard");
    Animator* a = spawn(g, "Truck");
    // The object is moved under its parent before the first frame, because the event at time 0
    // fires in that frame and its trace line carries the full path.
    a->object().setParent(parent);
    rt.frame(0.1f);
    EXPECT_NE(trace.find(R"("kind": "anim_event", "object": "Yard/Truck", "event": "TruckMovement")"), std::string::npos)
        << trace;
    // The runtime belongs to the fixture and outlives the local string, so the capture has to end
    // before the string goes out of scope.
    rt.trace().captureTo(nullptr);
}

TEST_F(AnimEvents, AnEventThatDisablesTheAnimatorStopsTheRestOfTheStep) {
    AnimatorGraph& g = graph();
    AnimState& s = addState(g, "Spin", &clip(1.0f, true, {event(0.0f, "Tick"), event(0.5f, "Tock")}));
    // Each 0.1 s frame covers a whole loop, so frames 2 and 3 would both fire Tock and Tick if the
    // animator went on after the first Tick.
    s.speed = 10;
    spawn(g);
    log->disableAnimatorOnTick = true;
    frames(3, 0.1f);
    EXPECT_EQ(log->names(), std::vector<std::string>{"Tick"});
}

}  // namespace
}  // namespace sf::animtest
