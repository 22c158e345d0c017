// Transitions: conditions of each kind, triggers, exit times, any-state transitions, play().
#include <gtest/gtest.h>

#include "tests/platform/anim/AnimTestSupport.h"

namespace sf::animtest {
namespace {

using Mode = AnimConditionMode;
using Kind = AnimParamKind;

// Adds nothing to AnimFixture beyond a suite name of its own. The tests share one pattern: fill a
// graph from graph(), spawn an Animator on it, set parameters, step frames, then read the current
// state. They rely on the first state added being the one the animator starts in, so the order of
// the addState calls matters.
class AnimTransitions : public AnimFixture {};

// One float carries the value for all four kinds: non-zero means true for a Bool and "call
// setTrigger" for a Trigger, a Float takes it as it is, and an Int is cast with int().
struct ConditionCase {
    const char* label;
    Kind kind;
    Mode mode;
    float threshold;
    // The value the game sets before the first frame (by the setter of the parameter's kind).
    float value;
    bool fires;
};

TEST_F(AnimTransitions, EachConditionKindGatesTheTransition) {
    // The "equal" rows pin both comparisons as strict: 0.5 against a threshold of 0.5 fires
    // neither Greater nor Less, and the same goes for int 1 against 1.
    const ConditionCase cases[] = {
        {"bool true, set", Kind::Bool, Mode::True, 0, 1, true},
        {"bool true, unset", Kind::Bool, Mode::True, 0, 0, false},
        {"bool false, unset", Kind::Bool, Mode::False, 0, 0, true},
        {"bool false, set", Kind::Bool, Mode::False, 0, 1, false},
        {"trigger set", Kind::Trigger, Mode::Set, 0, 1, true},
        {"trigger not set", Kind::Trigger, Mode::True, 0, 0, false},
        {"float greater, above", Kind::Float, Mode::Greater, 0.5f, 0.6f, true},
        {"float greater, equal", Kind::Float, Mode::Greater, 0.5f, 0.5f, false},
        {"float less, below", Kind::Float, Mode::Less, 0.5f, 0.4f, true},
        {"float less, equal", Kind::Float, Mode::Less, 0.5f, 0.5f, false},
        {"int equals", Kind::Int, Mode::Equals, 2, 2, true},
        {"int equals, other", Kind::Int, Mode::Equals, 2, 3, false},
        {"int not equal", Kind::Int, Mode::NotEqual, 2, 3, true},
        {"int not equal, same", Kind::Int, Mode::NotEqual, 2, 2, false},
        {"int greater", Kind::Int, Mode::Greater, 1, 2, true},
        {"int greater, equal", Kind::Int, Mode::Greater, 1, 1, false},
        {"int less", Kind::Int, Mode::Less, 1, 0, true},
        {"int less, equal", Kind::Int, Mode::Less, 1, 1, false},
        // A mode that cannot test the kind never holds.
        {"float tested as bool", Kind::Float, Mode::True, 0, 1, false},
    };
    for (const ConditionCase& c : cases) {
        // All rows share the same EXPECT lines, so a failure could not be told apart without the
        // label in its message.
        SCOPED_TRACE(c.label);
        AnimatorGraph& g = graph();
        g.parameters = {param("p", c.kind)};
        addState(g, "A");
        addState(g, "B");
        g.transitions = {transition("A", "B", {cond("p", c.mode, c.threshold)})};
        Animator* a = spawn(g);
        // The setter has to match the kind, because an animator ignores a setter of another kind
        // and a row that should fire would then stay in A. An unset trigger needs no call, since
        // that is how it starts.
        switch (c.kind) {
            case Kind::Bool: a->setBool("p", c.value != 0); break;
            case Kind::Trigger: if (c.value != 0) a->setTrigger("p"); break;
            case Kind::Float: a->setFloat("p", c.value); break;
            case Kind::Int: a->setInt("p", int(c.value)); break;
        }
        // The value was set before any frame ran, so the very first frame must both start the
        // animator in A and test the transition.
        rt.frame(0.1f);
        EXPECT_EQ(a->currentStateName(), c.fires ? "B" : "A");
        // A second frame shows that the result is stable: B has no way out, and a condition that
        // failed once keeps failing while its parameter is unchanged.
        rt.frame(0.1f);
        EXPECT_EQ(a->currentStateName(), c.fires ? "B" : "A");
    }
}

// Parameters of every kind changed after frames in which no transition held.
TEST_F(AnimTransitions, ChangingAParameterLaterFiresInThatFrame) {
    AnimatorGraph& g = graph();
    g.parameters = {param("isWalking", Kind::Bool), param("anim_speed", Kind::Float), param("seat", Kind::Int)};
    addState(g, "Idle");
    addState(g, "Walk");
    addState(g, "Run");
    addState(g, "Sit");
    // Idle has two ways out, but isWalking is false whenever the speed is raised below, so only
    // the step to Run can answer it. Sit can be reached through Run alone.
    g.transitions = {transition("Idle", "Walk", {cond("isWalking", Mode::True)}),
                     transition("Walk", "Idle", {cond("isWalking", Mode::False)}),
                     transition("Idle", "Run", {cond("anim_speed", Mode::Greater, 2)}),
                     transition("Run", "Sit", {cond("seat", Mode::Equals, 3)})};
    Animator* a = spawn(g);
    // With nothing set, isWalking is false and the speed is not above 2, so three frames leave
    // Idle untouched.
    frames(3, 0.1f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->setBool("isWalking", true);
    EXPECT_TRUE(a->getBool("isWalking"));
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Walk");
    a->setBool("isWalking", false);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    frames(2, 0.1f);
    // 1.5 is a change, but still not above the threshold of 2. Only the later 2.5 passes it.
    a->setFloat("anim_speed", 1.5f);
    frames(2, 0.1f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->setFloat("anim_speed", 2.5f);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Run");
    frames(2, 0.1f);
    // Equals needs the exact value: 2 leaves Run current for two frames, and 3 moves on in the
    // next one.
    a->setInt("seat", 2);
    frames(2, 0.1f);
    EXPECT_EQ(a->currentStateName(), "Run");
    a->setInt("seat", 3);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Sit");
}

TEST_F(AnimTransitions, TriggerStaysSetUntilATransitionConsumesIt) {
    AnimatorGraph& g = graph();
    g.parameters = {param("goTruck", Kind::Trigger), param("palet", Kind::Bool)};
    addState(g, "Wait");
    addState(g, "Drive");
    // Wait to Drive needs both conditions in the same frame. The way back depends on palet alone,
    // which lets the test return to Wait without touching the trigger.
    g.transitions = {transition("Wait", "Drive", {cond("goTruck", Mode::Set), cond("palet", Mode::True)}),
                     transition("Drive", "Wait", {cond("palet", Mode::False)})};
    Animator* a = spawn(g);
    a->setTrigger("goTruck");
    frames(5, 0.1f);
    // The other condition does not hold yet: the trigger waits.
    EXPECT_EQ(a->currentStateName(), "Wait");
    // getBool also reads triggers, which is how the test sees whether one is still pending.
    EXPECT_TRUE(a->getBool("goTruck"));

    a->setBool("palet", true);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Drive");
    // Taking the transition is what clears the trigger. The five frames of testing it before did
    // not.
    EXPECT_FALSE(a->getBool("goTruck"));

    // Back in Wait with palet set again: the consumed trigger does not fire a second time.
    a->setBool("palet", false);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Wait");
    a->setBool("palet", true);
    frames(3, 0.1f);
    EXPECT_EQ(a->currentStateName(), "Wait");

    // resetTrigger takes a set trigger back.
    a->setTrigger("goTruck");
    // palet is still true here, so the trigger is the only thing missing. Had it stayed set, the
    // next frame would go to Drive.
    a->resetTrigger("goTruck");
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Wait");
}

TEST_F(AnimTransitions, ExitTimeOfAStatePlayedOnce) {
    AnimatorGraph& g = graph();
    // A clip of one second that does not loop, so normalized time and seconds have the same number
    // in this test.
    addState(g, "Press", &clip(1.0f, false));
    addState(g, "Done");
    // Without conditions, the exit time alone decides when Press is left.
    AnimTransition t = transition("Press", "Done");
    t.hasExitTime = true;
    t.exitTime = 1;
    g.transitions = {t};
    Animator* a = spawn(g);
    // Frame 1 enters Press at time 0; each later frame adds 0.25 s.
    frames(4, 0.25f);
    EXPECT_EQ(a->currentStateName(), "Press");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.75f);
    // The fifth frame brings the time to 0, 0.25, 0.5, 0.75, then 1.0. Reaching the exit time is
    // enough, and the change comes in that same frame, with Done read at 0.
    rt.frame(0.25f);
    EXPECT_EQ(a->currentStateName(), "Done");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.f);
}

TEST_F(AnimTransitions, ExitTimeOfALoopingStateWaitsForTheNextPass) {
    AnimatorGraph& g = graph();
    g.parameters = {param("noJob", Kind::Bool)};
    addState(g, "Work", &clip(1.0f, true));
    addState(g, "Rest");
    // Condition and exit time must both be met. In a looping state the exit point comes round once
    // per pass, here at 0.5, 1.5 and so on.
    AnimTransition t = transition("Work", "Rest", {cond("noJob", Mode::True)});
    t.hasExitTime = true;
    t.exitTime = 0.5f;
    g.transitions = {t};
    Animator* a = spawn(g);
    frames(4, 0.25f);  // time 0.75: past this loop's 0.5 already
    // The point at 0.5 went by while noJob was false. If being anywhere past 0.5 were enough, the
    // state would change on the next frame at 1.0; instead it has to wait for 1.5.
    a->setBool("noJob", true);
    frames(2, 0.25f);  // 1.0, 1.25
    EXPECT_EQ(a->currentStateName(), "Work");
    rt.frame(0.25f);  // 1.5
    EXPECT_EQ(a->currentStateName(), "Rest");
}

TEST_F(AnimTransitions, AnyStateTransitionsLeaveEveryStateButNotIntoThemselves) {
    AnimatorGraph& g = graph();
    g.parameters = {param("goesIdle", Kind::Trigger), param("isCarry", Kind::Bool)};
    addState(g, "Walk");
    addState(g, "Carry");
    // Only Idle carries the Recorder, so the log can be used below to count how often Idle is
    // entered.
    addState(g, "Idle", nullptr, {"Recorder"});
    // "*" as the source stands for any state. Carry has no transition of its own, so only this one
    // can lead out of it. Its index, 1, is used again further down.
    g.transitions = {transition("Walk", "Carry", {cond("isCarry", Mode::True)}),
                     transition("*", "Idle", {cond("goesIdle", Mode::Set)})};
    Animator* a = spawn(g);
    a->setBool("isCarry", true);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Carry");
    a->setTrigger("goesIdle");
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_FALSE(a->getBool("goesIdle"));

    // Set again while in Idle: not taken (it stays set), Idle is not entered a second time.
    a->setTrigger("goesIdle");
    frames(2, 0.1f);
    EXPECT_TRUE(a->getBool("goesIdle"));
    int enters = 0;
    // The log has not been cleared since the spawn, so a count of one is the first entry from
    // Carry and nothing after it.
    for (const Call& c : RecorderBehaviour::log()) enters += c.what == "enter Idle";
    EXPECT_EQ(enters, 1);

    // With canTransitionToSelf it re-enters.
    g.transitions[1].canTransitionToSelf = true;
    // The rebuild follows the edit and makes the running animator start over. The trigger left
    // pending above is dropped with the other parameters; otherwise the next frame would end in
    // Idle, not Walk.
    g.rebuild();
    RecorderBehaviour::log().clear();
    rt.frame(0.1f);  // restarts in Walk (graph rebuilt) and the parameters start afresh
    EXPECT_EQ(a->currentStateName(), "Walk");
    // The first trigger goes from Walk to Idle and the second from Idle to Idle, which makes two
    // entries.
    a->setTrigger("goesIdle");
    rt.frame(0.1f);
    a->setTrigger("goesIdle");
    rt.frame(0.1f);
    enters = 0;
    for (const Call& c : RecorderBehaviour::log()) enters += c.what == "enter Idle";
    EXPECT_EQ(enters, 2);
}

TEST_F(AnimTransitions, AnyStateTransitionsComeFirstAndOnlyOneFiresPerFrame) {
    AnimatorGraph& g = graph();
    g.parameters = {param("go", Kind::Bool)};
    addState(g, "A");
    addState(g, "B");
    addState(g, "C");
    // Listed after A's own transition, still checked first.
    g.transitions = {transition("A", "B", {cond("go", Mode::True)}), transition("B", "C"),
                     transition("*", "C", {cond("go", Mode::True)})};
    Animator* a = spawn(g);
    // In A both conditioned transitions now hold. Taking the first in list order would end the
    // frame in B.
    a->setBool("go", true);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "C");

    // C could also have been reached above by A to B to C within one frame. The same graph without
    // the "*" transition rules that out, as it stops in B.
    AnimatorGraph& g2 = graph();
    g2.parameters = {param("go", Kind::Bool)};
    addState(g2, "A");
    addState(g2, "B");
    addState(g2, "C");
    // B to C has neither condition nor exit time, so it holds as soon as B is current.
    g2.transitions = {transition("A", "B", {cond("go", Mode::True)}), transition("B", "C")};
    Animator* b = spawn(g2, "Other");
    b->setBool("go", true);
    rt.frame(0.1f);
    EXPECT_EQ(b->currentStateName(), "B");  // B -> C waits for the next frame
    rt.frame(0.1f);
    EXPECT_EQ(b->currentStateName(), "C");
}

TEST_F(AnimTransitions, BlendTimeKeepsTheAnimatorInTransition) {
    AnimatorGraph& g = graph();
    g.parameters = {param("open", Kind::Bool)};
    addState(g, "Closed");
    addState(g, "Open");
    AnimTransition t = transition("Closed", "Open", {cond("open", Mode::True)});
    // The blend starts in the frame that takes the transition. Two more frames of 0.1 bring it to
    // 0.2, still blending, and the third reaches 0.3 and ends it.
    t.duration = 0.3f;
    g.transitions = {t};
    Animator* a = spawn(g);
    rt.frame(0.1f);
    a->setBool("open", true);
    rt.frame(0.1f);
    // The new state is current at once.
    EXPECT_EQ(a->currentStateName(), "Open");
    EXPECT_TRUE(a->isInTransition());
    frames(2, 0.1f);
    EXPECT_TRUE(a->isInTransition());
    rt.frame(0.1f);
    EXPECT_FALSE(a->isInTransition());
}

TEST_F(AnimTransitions, PlayJumpsAtTheNextStep) {
    AnimatorGraph& g = graph();
    addState(g, "A", nullptr, {"Recorder"});
    addState(g, "B", nullptr, {"Recorder"});
    Animator* a = spawn(g);
    rt.frame(0.1f);
    // A name the graph does not have is refused with false.
    EXPECT_FALSE(a->play("Nowhere"));
    // currentStateName gives B at once, but the exit and enter callbacks wait for the next frame,
    // as the log shows.
    EXPECT_TRUE(a->play("B"));
    EXPECT_EQ(a->currentStateName(), "B");
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "B");
    // The number is the frame of the call. Frame 2 holds no "update A": A is left before it is
    // updated again, and B is entered and updated in the same frame.
    const std::vector<Call> want = {{1, "enter A"}, {1, "update A"}, {2, "exit A"}, {2, "enter B"}, {2, "update B"}};
    EXPECT_EQ(RecorderBehaviour::log(), want);
}

TEST_F(AnimTransitions, UnknownParameterNamesAreIgnored) {
    AnimatorGraph& g = graph();
    g.parameters = {param("isWalking", Kind::Bool), param("anim_speed", Kind::Float)};
    addState(g, "Idle");
    addState(g, "Walk");
    // A condition on a parameter the graph does not have never holds.
    g.transitions = {transition("Idle", "Walk", {cond("isRunning", Mode::True)})};
    Animator* a = spawn(g);
    a->setBool("isRunning", true);
    a->setTrigger("isRunning");
    a->setFloat("nope", 3);
    a->setInt("nope", 3);
    a->resetTrigger("nope");
    // The wrong kind is ignored as well.
    a->setFloat("isWalking", 1);
    a->setBool("anim_speed", true);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    // Setting an unknown name does not create the parameter.
    EXPECT_FALSE(a->hasParameter("isRunning"));
    EXPECT_TRUE(a->hasParameter("isWalking"));
    EXPECT_FALSE(a->getBool("isRunning"));
    // Getters answer an unknown name with zero or false.
    EXPECT_EQ(a->getFloat("nope"), 0.f);
    EXPECT_EQ(a->getInt("nope"), 0);
    // A value of the wrong kind is not converted: 1.0 does not turn the Bool true, nor does true
    // make the Float 1.
    EXPECT_FALSE(a->getBool("isWalking"));
    EXPECT_EQ(a->getFloat("anim_speed"), 0.f);
}

}  // namespace
}  // namespace sf::animtest
