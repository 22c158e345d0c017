/*
 * Checks where rects land: first the bare anchor arithmetic of RectTransform::layout, then whole
 * chains of elements under a canvas, then the mapping between screen pixels and canvas units.
 * Canvas coordinates start at the centre with y up, so a 1080 x 1920 canvas runs from (-540, -960)
 * to (540, 960). Expected values are worked out by hand, except where the short way to a layout
 * rect is compared with the full placement. Lookups return false when no enabled canvas is above
 * the element, and their rect is read only after a true.
 */
#include "tests/platform/ui/UiTestSupport.h"

namespace sf::test {
namespace {

// The tolerance is in canvas units and absorbs rounding; what names the failing table row.
void expectRect(const CanvasRect& r, Vec2 mn, Vec2 mx, const std::string& what = {}) {
    EXPECT_NEAR(r.min.x, mn.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, mn.y, 1e-3f) << what;
    EXPECT_NEAR(r.max.x, mx.x, 1e-3f) << what;
    EXPECT_NEAR(r.max.y, mx.y, 1e-3f) << what;
}

// The tables fill this by position, so the order of the fields must match the order of the values
// in each row.
struct LayoutCase {
    const char* name;
    CanvasRect parent;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
    Vec2 wantMin, wantMax;
};

TEST(RectLayout, AnchorsPivotsAndSizeDeltaPlaceTheRect) {
    // The first parent is centred on the origin, the second is not, so a forgotten parent offset
    // shows up in the second.
    const CanvasRect screen{{-540, -960}, {540, 960}};
    const CanvasRect box{{100, 50}, {500, 250}};
    // The size is the anchors' span of the parent plus sizeDelta, and the pivot sits at the same
    // fraction of that span, moved by position. For the partial stretch, the box is 400 x 200, the
    // span 400 x 100 and the size 410 x 100; the corner at (100, 50) moves by (5, 5), giving (105,
    // 55) to (515, 155). In the last row the width is 200 - 250 = -50 about x 300, so min.x 325
    // exceeds max.x 275: the size is not clamped to zero.
    const LayoutCase cases[] = {
        {"centred, designer position", screen, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, -800},
         {-100, -850}, {100, -750}},
        {"centred anchors, bottom-left pivot", screen, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {10, 20},
         {10, 20}, {210, 120}},
        {"stretch", screen, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {-540, -960}, {540, 960}},
        {"stretch with margins", screen, {0, 0}, {1, 1}, {.5f, .5f}, {-40, -20}, {0, 0}, {-520, -950}, {520, 950}},
        {"stretch, moved", box, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {15, -5}, {115, 45}, {515, 245}},
        {"top-left corner", screen, {0, 1}, {0, 1}, {0, 1}, {300, 80}, {20, -30}, {-520, 850}, {-220, 930}},
        {"bottom-right corner", screen, {1, 0}, {1, 0}, {1, 0}, {100, 100}, {-10, 10}, {430, -950}, {530, -850}},
        {"top bar", screen, {0, 1}, {1, 1}, {.5f, 1}, {0, 150}, {0, 0}, {-540, 810}, {540, 960}},
        {"centred in an offset parent", box, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {40, 20}, {0, 0}, {280, 140},
         {320, 160}},
        {"partial stretch, corner pivot", box, {0, 0}, {1, .5f}, {0, 0}, {10, 0}, {5, 5}, {105, 55}, {515, 155}},
        {"negative size delta larger than the span", box, {.25f, .5f}, {.75f, .5f}, {.5f, .5f}, {-250, 0}, {0, 0},
         {325, 150}, {275, 150}},
    };
    for (const LayoutCase& c : cases) {
        CanvasRect r = RectTransform::layout(c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta, c.position, c.parent);
        expectRect(r, c.wantMin, c.wantMax, c.name);
    }
}

using Layout = UiFixture;

TEST_F(Layout, NestedScaleAppliesAboutEachPivotAndPositionFollowsTheObject) {
    SceneObject* root = canvas();
    SceneObject* bar = element("Bar", root, {0, 400}, {}, {0, 1}, {1, 1}, {.5f, 1});
    // The bar is 1080 x 400 with its pivot on the canvas's top edge at y 960. Doubled about that
    // point, it keeps its top and reaches down to 960 - 800 = 160.
    bar->setLocalScale({2, 2, 1});
    SceneObject* child = element("Child", bar, {100, 100});
    CanvasRect r;
    ASSERT_TRUE(bar->getComponent<RectTransform>()->canvasRect(r));
    expectRect(r, {-1080, 160}, {1080, 960}, "bar scaled about its top-centre pivot");
    ASSERT_TRUE(child->getComponent<RectTransform>()->canvasRect(r));
    // The child's centre is 200 below the bar's pivot, doubled to 400, so y 560; its 100 units
    // also double, giving 460 to 660.
    expectRect(r, {-100, 460}, {100, 660}, "child inside the scaled bar");

    // A tween of the local position moves the element: the anchored position is the local one.
    child->setLocalPosition({10, -20, 5});
    EXPECT_EQ(child->getComponent<RectTransform>()->anchoredPosition(), (Vec2{10, -20}));
    ASSERT_TRUE(canvasRectOf(*child, r));
    expectRect(r, {-80, 420}, {120, 620});
}

TEST_F(Layout, PlainObjectsFillTheirParentAndOrphansHaveNoPlace) {
    SceneObject* root = canvas();
    SceneObject* box = element("Box", root, {200, 100}, {100, 0});
    SceneObject* group = rt.createObject("Group", box);  // no RectTransform
    group->setLocalPosition({0, 30, 0});
    // Stretched over the group, so its rect shows the one the group passes on: Box's (0, -50) to
    // (200, 50), raised by 30.
    SceneObject* inner = element("Inner", group, {0, 0}, {}, {0, 0}, {1, 1});
    CanvasRect r;
    ASSERT_TRUE(canvasRectOf(*inner, r));
    expectRect(r, {0, -20}, {200, 80});

    // Has a RectTransform but no canvas above it to be placed on.
    SceneObject* loose = element("Loose", nullptr, {10, 10});
    EXPECT_FALSE(canvasRectOf(*loose, r));
    // A disabled canvas places nothing.
    root->getComponent<Canvas>()->setEnabled(false);
    EXPECT_FALSE(canvasRectOf(*inner, r));
}

// The layout rect alone (what a scroll view measures its viewport by each frame) is the full
// placement's, bit for bit, through scales, plain objects and a canvas nested inside another.
TEST_F(Layout, TheLayoutRectAloneMatchesTheFullPlacement) {
    SceneObject* root = canvas();
    SceneObject* bar = element("Bar", root, {0, 400}, {3, -7}, {0, 1}, {1, 1}, {.5f, 1});
    bar->setLocalScale({1.5f, 0.75f, 1});
    SceneObject* group = rt.createObject("Group", bar);  // no RectTransform
    group->setLocalPosition({0.3f, 30.7f, 0});
    // Fractions that have no exact binary form, so a different order of the same arithmetic would
    // be likely to show in the exact comparison.
    SceneObject* inner = element("Inner", group, {-20, -10}, {1.25f, 0}, {0.1f, 0.2f}, {0.9f, 0.7f}, {0.3f, 0.6f});
    inner->addComponent<Canvas>();  // nested: an ordinary element of the outer canvas
    SceneObject* leaf = element("Leaf", inner, {33.3f, 12.1f}, {-4.4f, 9.9f});
    const Vec2 screen{720, 1280};
    for (SceneObject* o : {root, bar, group, inner, leaf}) {
        UiPlacement full;
        CanvasRect alone;
        ASSERT_TRUE(placeElement(*o, screen, full)) << o->name();
        ASSERT_TRUE(layoutRectOf(*o, screen, alone)) << o->name();
        // Exact equality, not expectRect: both ways must round alike.
        EXPECT_EQ(alone, full.layoutRect) << o->name();
    }
    CanvasRect r;
    EXPECT_FALSE(layoutRectOf(*element("Loose", nullptr, {10, 10}), screen, r));
    // Leaves the nested canvas as the only enabled one, so elements below it keep a place while
    // those above it lose theirs.
    root->getComponent<Canvas>()->setEnabled(false);
    // The inner canvas is the root now, as for a placement.
    UiPlacement full;
    ASSERT_TRUE(placeElement(*leaf, screen, full));
    ASSERT_TRUE(layoutRectOf(*leaf, screen, r));
    EXPECT_EQ(r, full.layoutRect);
    // The bar is above the inner canvas and its own canvas is off, so nothing places it.
    EXPECT_FALSE(layoutRectOf(*bar, screen, r));
}

struct ScreenCase {
    Vec2 screen;
    // Screen pixels per canvas unit; the canvas size is the screen size divided by it, as in 1600
    // / (720 / 1080) = 2400.
    float scale;
    Vec2 canvasSize;
};

TEST_F(Layout, ScreenPointsMapToCanvasUnitsAtEveryWindowSize) {
    // Until Expand is set further down, the canvas fits its reference width of 1080 to the window
    // and lets the height follow.
    Canvas* c = canvas()->getComponent<Canvas>();
    const ScreenCase cases[] = {
        {{540, 960}, 0.5f, {1080, 1920}},
        {{1080, 1920}, 1.0f, {1080, 1920}},
        {{720, 1600}, 720.f / 1080, {1080, 2400}},  // a taller phone: more height, same width
    };
    for (const ScreenCase& sc : cases) {
        SCOPED_TRACE(testing::Message() << sc.screen.x << " x " << sc.screen.y);
        EXPECT_NEAR(c->scaleFactor(sc.screen), sc.scale, 1e-6f);
        CanvasRect r = c->rect(sc.screen);
        // The origin stays at the canvas's centre whatever its size, hence the two halves.
        expectRect(r, sc.canvasSize * -0.5f, sc.canvasSize * 0.5f);
        Vec2 centre = c->screenToCanvas(sc.screen * 0.5f, sc.screen);
        EXPECT_NEAR(centre.x, 0, 1e-3f);
        EXPECT_NEAR(centre.y, 0, 1e-3f);
        Vec2 bottomLeft = c->screenToCanvas({0, 0}, sc.screen);
        EXPECT_NEAR(bottomLeft.x, -540, 1e-3f);
        EXPECT_NEAR(bottomLeft.y, -sc.canvasSize.y / 2, 1e-3f);
        Vec2 topRight = c->screenToCanvas(sc.screen, sc.screen);
        EXPECT_NEAR(topRight.x, 540, 1e-3f);
        EXPECT_NEAR(topRight.y, sc.canvasSize.y / 2, 1e-3f);
        // A designer position (0, -800) lands at the same fraction of the width everywhere.
        Vec2 s = c->canvasToScreen({0, -800}, sc.screen);
        EXPECT_NEAR(s.x, sc.screen.x / 2, 1e-3f);
        // Screen y also grows upwards from the bottom edge: in the 540 x 960 window this is 480 -
        // 800 * 0.5 = 80.
        EXPECT_NEAR(s.y, sc.screen.y / 2 - 800 * sc.scale, 1e-3f);
        // The way back must undo the way there, or a press would miss what is drawn under it.
        Vec2 back = c->screenToCanvas(s, sc.screen);
        EXPECT_NEAR(back.y, -800, 1e-3f);
    }
    // The system's screen size is what the one-argument forms use.
    ui->setScreenSize({540, 960});
    // The bottom edge of the window just set, so y is half of 1920 below the centre.
    Vec2 p = c->screenToCanvas({270, 0});
    EXPECT_NEAR(p.y, -960, 1e-3f);
    // Landscape windows keep the whole reference area with Expand.
    c->screenMatch = ScreenMatch::Expand;
    // Expand takes the smaller of the two ratios, 1920 / 1080 and 1080 / 1920. Fitting the width
    // instead would leave a height of only 607.5 units.
    EXPECT_NEAR(c->scaleFactor({1920, 1080}), 1080.f / 1920, 1e-6f);
    CanvasRect wide = c->rect({1920, 1080});
    // The spare room goes to the width: 1920 / 0.5625 is about 3413 units, while the height is
    // exactly the reference.
    EXPECT_GE(wide.width(), 1080 - 1e-3f);
    EXPECT_NEAR(wide.height(), 1920, 1e-3f);
}

}  // namespace
}  // namespace sf::test
