/*
 * Sends presses, drags and releases to small interfaces and checks which element is hit, which
 * handler gets the gesture and when a button clicks. Positions are written in canvas units from
 * the canvas centre, and screenOf turns them into the screen points that hit tests and queued
 * events take. A gesture belongs to its pointer id from Down to Up, so the steps of a test build
 * on the ones before them and click counts carry over. DragRecorder is the handler whose received
 * events can be compared one by one.
 */
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"

namespace sf::test {
namespace {

// Stands in for the on-screen joystick: records what it is sent.
class DragRecorder : public Component, public PointerHandler {
public:
    struct Seen {
        PointerPhase phase;
        // In canvas units from the canvas centre, not relative to the handler's own rect.
        Vec2 point;
        int id;
    };
    // One list for the three phases, so a test can check their order as well as their number.
    std::vector<Seen> seen;
    int cancels = 0;
    void onPointerDown(const PointerEvent& e, Vec2 p) override { seen.push_back({PointerPhase::Down, p, e.id}); }
    void onDrag(const PointerEvent& e, Vec2 p) override { seen.push_back({PointerPhase::Drag, p, e.id}); }
    void onPointerUp(const PointerEvent& e, Vec2 p) override { seen.push_back({PointerPhase::Up, p, e.id}); }
    // Counted apart from seen, so the sizes checked below count downs, drags and ups alone.
    void onPointerCancel(const PointerEvent&) override { ++cancels; }
};

using PointerDispatch = UiFixture;

TEST_F(PointerDispatch, HitTestFindsTheTopmostElementOfNestedRects) {
    SceneObject* root = canvas();
    SceneObject* back = panel("Back", root, {600, 600});
    // Positions are relative to the parent's centre: Back spans -300 to 300 on both axes, Child 0
    // to 200, and Grand, centred in Child, 75 to 125.
    SceneObject* child = panel("Child", back, {200, 200}, {100, 100});
    SceneObject* grand = panel("Grand", child, {50, 50});
    // Centred at (300, 100) on the canvas, so it spans 250 to 350 across while Child ends at 200.
    SceneObject* overhang = panel("Overhang", child, {100, 100}, {200, 0});  // outside Child
    SceneObject* sibling = panel("Sibling", root, {100, 100}, {-250, -250});  // over Back's corner
    // Added last and as large as the canvas, so it would win every lookup below if text alone
    // could be hit; (400, 400) then finds nothing rather than the label.
    SceneObject* label = element("Label", root, {1080, 1920});
    label->addComponent<TextLabel>()->text = "over everything, takes no presses";

    auto at = [&](Vec2 c) { return ui->elementAt(screenOf(c)); };
    EXPECT_EQ(at({100, 100}), grand);
    EXPECT_EQ(at({160, 160}), child);
    EXPECT_EQ(at({-200, 0}), back);
    EXPECT_EQ(at({-250, -250}), sibling);
    EXPECT_EQ(at({300, 100}), overhang) << "children are hit outside their parent's rect";
    EXPECT_EQ(at({400, 400}), nullptr);

    child->getComponent<RectTransform>()->clipChildren = true;
    // Clipping cuts the overhang off at x 200, and 300 is Back's right edge, so this also needs a
    // point on the edge to count as inside.
    EXPECT_EQ(at({300, 100}), back) << "a clipping parent hides the overhang";
    EXPECT_EQ(at({100, 100}), grand);

    grand->setActive(false);
    EXPECT_EQ(at({100, 100}), child);
    // Child stays visible and active but stops being hit, so the lookup falls through to its
    // parent.
    child->getComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(at({160, 160}), back);

    // A canvas with a higher sort order is hit first, and an element on it blocks the one
    // beneath.
    SceneObject* top = canvas("Popup", 5);
    SceneObject* cover = panel("Cover", top, {100, 100}, {-200, 0});
    EXPECT_EQ(at({-200, 0}), cover);
    // The order is read at the next lookup; below the first canvas's order, the cover no longer
    // hides Back.
    top->getComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(at({-200, 0}), back);
}

TEST_F(PointerDispatch, ClickGoesToTheTopmostInteractableButtonAndADisabledOneBlocks) {
    SceneObject* root = canvas();
    Button* under = button("Under", root, {300, 300});
    // A sibling of Under, not its child: when Over is disabled there is no handler among its
    // ancestors to take the press.
    Button* over = button("Over", root, {100, 100});
    int underClicks = 0, overClicks = 0;
    under->addListener([&] { ++underClicks; });
    over->addListener([&] { ++overClicks; });

    tap({0, 0});
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 0);
    // Over ends at x 50 and Under at 150.
    tap({120, 0});  // only the lower one is there
    EXPECT_EQ(underClicks, 1);

    over->interactable = false;
    tap({0, 0});
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 1) << "a disabled button does not let the press through to what is beneath";

    // ... but an ancestor that takes presses still gets it.
    SceneObject* frame = element("Frame", root, {400, 400});
    // The frame has no Image to be hit by; the press lands on Inner and climbs to this handler
    // because Inner is disabled.
    auto* parentHandler = frame->addComponent<DragRecorder>();
    Button* inner = button("Inner", frame, {50, 50});
    inner->interactable = false;
    // Turned off so that Inner and its frame are the only new things in the way of Under.
    over->object().setActive(false);
    tap({0, 0});
    // A tap is one Down and one Up, both sent to the handler that took the press.
    ASSERT_EQ(parentHandler->seen.size(), 2u);
    EXPECT_EQ(parentHandler->seen[0].phase, PointerPhase::Down);
    EXPECT_EQ(underClicks, 1);
}

TEST_F(PointerDispatch, AClickIsAPressAndAReleaseOnTheSameButton) {
    SceneObject* root = canvas();
    Button* a = button("A", root, {200, 200}, {-200, 0});
    Button* b = button("B", root, {200, 200}, {200, 0});
    int aClicks = 0, bClicks = 0;
    a->addListener([&] { ++aClicks; });
    b->addListener([&] { ++bClicks; });
    Image* aImage = a->getComponent<Image>();

    pointer(PointerPhase::Down, {-200, 0});
    EXPECT_TRUE(a->pressed());
    rt.frame(1.0f / 60);  // the press applied the tint
    EXPECT_EQ(aImage->tint(), a->pressedColor);
    // This point lies inside B, which spans 100 to 300, yet the gesture still belongs to A.
    pointer(PointerPhase::Drag, {200, 0});
    EXPECT_FALSE(a->pressed()) << "not pressed while the pointer is off it";
    pointer(PointerPhase::Up, {200, 0});
    EXPECT_EQ(aClicks, 0);
    EXPECT_EQ(bClicks, 0) << "B was never pressed";

    // Leaving and coming back still clicks.
    pointer(PointerPhase::Down, {-200, 0});
    // Over neither button. The gesture is not given up here, only the pressed look, so the return
    // to (-150, 20), inside A's -300 to -100, can end in a click.
    pointer(PointerPhase::Drag, {0, 500});
    pointer(PointerPhase::Drag, {-150, 20});
    pointer(PointerPhase::Up, {-150, 20});
    EXPECT_EQ(aClicks, 1);
    rt.frame(1.0f / 60);
    EXPECT_EQ(aImage->tint(), a->normalColor);

    // Set directly, with no pointer event to apply the tint, so the colour changes only once the
    // interface is brought up to date.
    a->interactable = false;
    rt.frame(1.0f / 60);
    EXPECT_EQ(aImage->tint(), a->normalColor) << "a frame that draws nothing leaves the tint to a read";
    ui->bringUpToDate();
    EXPECT_EQ(aImage->tint(), a->disabledColor);
}

TEST_F(PointerDispatch, ADragHandlerKeepsItsGestureAndFingersAreIndependent) {
    SceneObject* root = canvas();
    SceneObject* pad = element("Pad", root, {400, 400}, {0, -600});
    auto* stick = pad->addComponent<DragRecorder>();
    Button* other = button("Other", root, {200, 200}, {0, 400});
    int clicks = 0;
    other->addListener([&] { ++clicks; });

    pointer(PointerPhase::Down, {0, -600}, 1);
    pointer(PointerPhase::Drag, {100, -550}, 1);
    pointer(PointerPhase::Drag, {500, 0}, 1);  // far outside the pad: still its gesture
    // The tap falls between finger 1's drag and its release, so a capture shared by all fingers
    // would lose one of the two gestures.
    tap({0, 400}, 2);                          // a second finger presses a button meanwhile
    pointer(PointerPhase::Up, {500, 0}, 1);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(stick->seen.size(), 4u);
    EXPECT_EQ(stick->seen[0].phase, PointerPhase::Down);
    EXPECT_EQ(stick->seen[1].phase, PointerPhase::Drag);
    EXPECT_NEAR(stick->seen[1].point.x, 100, 1e-3f);
    // The pad is centred at y -600; a point relative to the pad would read 50 here.
    EXPECT_NEAR(stick->seen[1].point.y, -550, 1e-3f);
    EXPECT_EQ(stick->seen[2].point, (Vec2{500, 0}));
    EXPECT_EQ(stick->seen[3].phase, PointerPhase::Up);
    EXPECT_EQ(ui->captureOf(1), nullptr);

    // The handler's object goes away mid-gesture: later events are dropped.
    pointer(PointerPhase::Down, {0, -600}, 1);
    EXPECT_EQ(ui->captureOf(1), stick);
    // stick dangles from here on, so the checks after this go through captureOf and no longer read
    // the recorder.
    rt.destroyImmediate(pad);
    pointer(PointerPhase::Drag, {10, -600}, 1);
    pointer(PointerPhase::Up, {10, -600}, 1);
    EXPECT_EQ(ui->captureOf(1), nullptr);
}

TEST_F(PointerDispatch, DraggingAButtonInAListHandsTheGestureToTheScrollView) {
    SceneObject* root = canvas();
    SceneObject* view = element("List", root, {600, 400});
    auto* sv = view->addComponent<ScrollView>();
    SceneObject* content = element("Content", view, {0, 1000}, {}, {0, 1}, {1, 1}, {.5f, 1});
    sv->content = content->getComponent<RectTransform>();
    // The content's top edge is at y 200, the top of the view, so the row is centred at y 150 and
    // spans 100 to 200.
    SceneObject* rowObj = element("Row", content, {600, 100}, {0, -50}, {.5f, 1}, {.5f, 1});
    rowObj->addComponent<Image>();
    Button* row = rowObj->addComponent<Button>();
    int clicks = 0;
    row->addListener([&] { ++clicks; });

    // Under the threshold: still a click.
    pointer(PointerPhase::Down, {0, 150});
    // A move of 10 units stays under the threshold, and the release is still inside the row.
    pointer(PointerPhase::Drag, {0, 160});
    pointer(PointerPhase::Up, {0, 160});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1);

    // Past it: the list follows the finger from where the press began; no click.
    pointer(PointerPhase::Down, {0, 150});
    pointer(PointerPhase::Drag, {0, 250});
    EXPECT_FALSE(row->pressed());
    // The capture moves from the button to the scroll view, which is why the release later on
    // cannot click the row.
    EXPECT_EQ(ui->captureOf(0), sv);
    pointer(PointerPhase::Drag, {0, 450});
    pointer(PointerPhase::Up, {0, 450});
    EXPECT_EQ(clicks, 1);
    // The finger went from 150 to 450, and all 300 units count, including the 100 moved before the
    // list took over. 1 is the top of the list, so half of the 600 gives 0.5.
    EXPECT_NEAR(sv->normalizedPosition(), 1 - 300.f / 600, 1e-4f);  // 600 = 1000 - 400 scrollable
    CanvasRect r;
    ASSERT_TRUE(canvasRectOf(*content, r));
    EXPECT_NEAR(r.max.y, 200 + 300, 1e-3f);
}

TEST_F(PointerDispatch, FrameEventsAreHandledOnceEvenIfTheWindowDispatchesEarly) {
    SceneObject* root = canvas();
    Button* b = button("B", root, {200, 200});
    int clicks = 0;
    b->addListener([&] { ++clicks; });
    // Must be a reference: the test fills the runtime's own queue and later looks at what the
    // frame left in it.
    auto& events = rt.input().pointerEvents;

    events.push_back({PointerPhase::Down, screenOf({0, 0}), 0});
    events.push_back({PointerPhase::Up, screenOf({0, 0}), 0});
    rt.frame(1.0f / 60);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(events.empty());

    events.push_back({PointerPhase::Down, screenOf({0, 0}), 0});
    events.push_back({PointerPhase::Up, screenOf({0, 0}), 0});
    // Handles the queue ahead of the frame; the frame that follows must not replay the same press
    // and release, or the count would reach 3.
    ui->dispatchPointerEvents();
    EXPECT_EQ(clicks, 2);
    rt.frame(1.0f / 60);
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace sf::test
