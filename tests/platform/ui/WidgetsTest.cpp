/*
 * Checks sliders, filled images and scroll views by comparing the rects they produce, in canvas
 * units with the origin in the middle and y upwards. Trees are built with the fixture's helpers, a
 * widget is changed through its setters or fields, and the result is read back with canvasRectOf,
 * sometimes after running frames. The slider and scroll setters take effect at once, while direct
 * field writes and timed scrolls need rt.frame to show in the layout. A second fixture adds a
 * ready list of rows for the scrolling tests.
 */
#include <cmath>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"

namespace sf::test {
namespace {

// Each edge is compared on its own, so a failure tells which side is off.
void expectRect(const CanvasRect& r, Vec2 mn, Vec2 mx, const std::string& what = {}) {
    EXPECT_NEAR(r.min.x, mn.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, mn.y, 1e-3f) << what;
    EXPECT_NEAR(r.max.x, mx.x, 1e-3f) << what;
    EXPECT_NEAR(r.max.y, mx.y, 1e-3f) << what;
}

using Widgets = UiFixture;

// The input is set; value and normalized are what must be read back from the range.
struct SliderCase {
    float min, max;
    bool whole;
    float set, value, normalized;
};

TEST_F(Widgets, SliderClampsAndNormalisesItsValue) {
    SceneObject* root = canvas();
    Slider* s = element("Slider", root, {400, 40})->addComponent<Slider>();
    // Whole numbers round to the nearest, so 3.6 reads 4 and 0.4 of the range. An empty range
    // (5..5) gives 0 instead of dividing by zero. A reversed range is allowed: 2.5 in 10..0 is
    // (2.5 - 10) / (0 - 10) = 0.75.
    const SliderCase cases[] = {
        {0, 1, false, 0.25f, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1, 1},       {0, 1, false, -2, 0, 0},
        {10, 20, false, 15, 15, 0.5f},      {0, 10, true, 3.6f, 4, 0.4f},     {0, 10, true, 9.7f, 10, 1},
        {5, 5, false, 7, 5, 0},             {10, 0, false, 2.5f, 2.5f, 0.75f},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.set);
        // One slider serves every case, so its range and rounding are replaced before the value is
        // set; otherwise the previous case's limits would apply.
        s->minValue = c.min;
        s->maxValue = c.max;
        s->wholeNumbers = c.whole;
        s->setValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.value);
        EXPECT_FLOAT_EQ(s->normalizedValue(), c.normalized);
    }
    // Content writes the field directly; reading clamps it, and a changed range re-clamps.
    s->minValue = 0;
    s->maxValue = 100;
    s->wholeNumbers = false;
    // Reaching the field through its type description goes around setValue, so the raw 250 is
    // really stored.
    const FieldInfo* f = typeOf<Slider>().field("value");
    ASSERT_NE(f, nullptr);
    *static_cast<float*>(f->access(static_cast<Component*>(s))) = 250;
    EXPECT_FLOAT_EQ(s->value(), 100);
    s->setValue(80);
    // No setter runs here: the 80 set before is now out of range and reads as 50.
    s->maxValue = 50;
    EXPECT_FLOAT_EQ(s->value(), 50);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1);
    s->setNormalizedValue(0.3f);
    EXPECT_FLOAT_EQ(s->value(), 15);
}

TEST_F(Widgets, SliderFillCoversTheNormalisedValueAlongItsDirection) {
    SceneObject* root = canvas();
    // Centred on the canvas, the bar spans x -200..200 and y -20..20; the rects below are measured
    // against that.
    SceneObject* sliderObj = element("Slider", root, {400, 40});
    auto* s = sliderObj->addComponent<Slider>();
    SceneObject* fill = element("Fill", sliderObj, {0, 0}, {}, {0, 0}, {1, 1});
    // Anchored to one vertical edge, so it keeps its width of 20 while its height follows the bar.
    SceneObject* handle = element("Handle", sliderObj, {20, 0}, {}, {0, 0}, {0, 1});
    s->fillRect = fill->getComponent<RectTransform>();
    s->handleRect = handle->getComponent<RectTransform>();

    CanvasRect r;
    // No frame is needed after setValue. A quarter of 400 is 100, so the fill ends at x -100, and
    // the handle reaches 10 to each side of that point.
    s->setValue(0.25f);
    ASSERT_TRUE(canvasRectOf(*fill, r));
    expectRect(r, {-200, -20}, {-100, 20}, "left to right");
    ASSERT_TRUE(canvasRectOf(*handle, r));
    expectRect(r, {-110, -20}, {-90, 20}, "handle centred on the value");

    s->direction = SliderDirection::RightToLeft;
    // Set again because the direction is a plain field, and the new layout comes from setValue.
    // The same quarter now counts from the right edge: 200 - 100 = 100.
    s->setValue(0.25f);
    ASSERT_TRUE(canvasRectOf(*fill, r));
    expectRect(r, {100, -20}, {200, 20}, "right to left");

    // A vertical bar; a direct write is picked up by the end-of-frame layout.
    s->direction = SliderDirection::BottomToTop;
    // Full anchors again, so that nothing of the horizontal quarter is left across the bar, whose
    // fill is now expected to be 400 wide.
    fill->getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
    *static_cast<float*>(typeOf<Slider>().field("value")->access(static_cast<Component*>(s))) = 0.5f;
    // Half of the 40 units counted up from -20 puts the fill's top at 0.
    rt.frame(1.0f / 60);
    ASSERT_TRUE(canvasRectOf(*fill, r));
    expectRect(r, {-200, -20}, {200, 0}, "bottom to top");

    // A filled image on the fill: the rect spans the bar and the value becomes the fill.
    Image* picture = fill->addComponent<Image>();
    picture->imageType = ImageType::Filled;
    // The picture joined the fill after the slider was wired up; setting the value is enough for
    // it to be noticed, without assigning fillRect again.
    s->setValue(0.3f);
    ASSERT_TRUE(canvasRectOf(*fill, r));
    expectRect(r, {-200, -20}, {200, 20}, "filled image spans the bar");
    EXPECT_FLOAT_EQ(picture->fillAmount, 0.3f);
}

// When drawn is false, the rect and uv are not compared and can stay empty.
struct FillCase {
    ImageType type;
    FillMethod method;
    FillOrigin origin;
    float amount;
    bool drawn;
    CanvasRect rect;
    PaintRect uv;
};

TEST_F(Widgets, FilledImagesShowTheirFractionFromTheOrigin) {
    Image* img = element("Bar", canvas(), {100, 200})->addComponent<Image>();
    const CanvasRect full{{0, 0}, {100, 200}};
    using T = ImageType;
    using M = FillMethod;
    using O = FillOrigin;
    // Rects count y from the bottom but uv counts it from the top, so the lowest quarter starts at
    // v 0.75. Amounts clamp: 1.5 draws everything, 0 and -1 draw nothing. An origin that does not
    // fit the axis, Horizontal with Bottom, fills from the left. Simple images ignore the amount.
    const FillCase cases[] = {
        {T::Filled, M::Vertical, O::Bottom, 0.25f, true, {{0, 0}, {100, 50}}, {0, 0.75f, 1, 0.25f}},
        {T::Filled, M::Vertical, O::Top, 0.25f, true, {{0, 150}, {100, 200}}, {0, 0, 1, 0.25f}},
        {T::Filled, M::Vertical, O::Bottom, 1.5f, true, full, {0, 0, 1, 1}},
        {T::Filled, M::Vertical, O::Bottom, 0, false, {}, {}},
        {T::Filled, M::Vertical, O::Top, -1, false, {}, {}},
        {T::Filled, M::Horizontal, O::Left, 0.5f, true, {{0, 0}, {50, 200}}, {0, 0, 0.5f, 1}},
        {T::Filled, M::Horizontal, O::Right, 0.5f, true, {{50, 0}, {100, 200}}, {0.5f, 0, 0.5f, 1}},
        {T::Filled, M::Horizontal, O::Bottom, 0.1f, true, {{0, 0}, {10, 200}}, {0, 0, 0.1f, 1}},
        {T::Simple, M::Vertical, O::Bottom, 0.3f, true, full, {0, 0, 1, 1}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.method) << "/" << int(c.origin) << " amount " << c.amount);
        img->imageType = c.type;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        CanvasRect r;
        PaintRect uv;
        ASSERT_EQ(img->drawnRect(full, {}, r, uv), c.drawn);
        // With nothing drawn there is no rect to compare.
        if (!c.drawn) continue;
        expectRect(r, c.rect.min, c.rect.max);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-6f);
        EXPECT_NEAR(uv.y, c.uv.y, 1e-6f);
        EXPECT_NEAR(uv.w, c.uv.w, 1e-6f);
        EXPECT_NEAR(uv.h, c.uv.h, 1e-6f);
    }
    // Keeping the sprite's proportions, then filling what is left.
    img->preserveAspect = true;
    img->fillMethod = FillMethod::Vertical;
    img->fillOrigin = FillOrigin::Bottom;
    img->fillAmount = 0.5f;
    img->imageType = ImageType::Filled;
    CanvasRect r;
    PaintRect uv;
    // A 200x100 sprite fits the 100x200 rect at half size, 100x50, centred at y 75..125. Filling
    // half from the bottom leaves 75..100.
    ASSERT_TRUE(img->drawnRect(full, {200, 100}, r, uv));
    expectRect(r, {0, 75}, {100, 100});
}

// A list of ten rows of 100 in a viewport of 400: 600 units of scrolling.
struct ScrollFixture : UiFixture {
    // Plain pointers into the tree made by the base fixture's runtime.
    ScrollView* sv = nullptr;
    SceneObject* content = nullptr;
    std::vector<SceneObject*> rows;
    ScrollFixture() {
        SceneObject* root = canvas();
        SceneObject* view = element("List", root, {600, 400});
        sv = view->addComponent<ScrollView>();
        // Stretched over the view, so it spans y 200..-200. It is not assigned to the scroll view,
        // which here works with the content's parent chain alone.
        SceneObject* viewport = element("Viewport", view, {0, 0}, {}, {0, 0}, {1, 1});
        // Pinned by its top edge, so the height that the layout gives it grows downwards and row 0
        // stays at the top.
        content = element("Content", viewport, {0, 0}, {}, {0, 1}, {1, 1}, {.5f, 1});
        content->addComponent<VerticalLayout>();
        sv->content = content->getComponent<RectTransform>();
        for (int i = 0; i < 10; ++i) rows.push_back(panel("Row" + std::to_string(i), content, {0, 100}));
    }
    float rowTop(int i) {
        CanvasRect r;
        EXPECT_TRUE(canvasRectOf(*rows[size_t(i)], r));
        return r.max.y;
    }
    // The limit keeps a scroll that does not end from hanging the test; a returned count equal to
    // the limit means it may still be running.
    int runUntilStill(int limit) {
        int frames = 0;
        while (sv->scrolling() && frames < limit) {
            rt.frame(1.0f / 60);
            ++frames;
        }
        return frames;
    }
};

TEST_F(ScrollFixture, ScrollingToARowEndsExactlyOnIt) {
    EXPECT_FLOAT_EQ(sv->scrollableHeight(), 600);
    EXPECT_NEAR(rowTop(0), 200, 1e-3f);

    // The arguments are row, row height and speed in positions per second. Row 3 starts 300 units
    // down, and 1 is the top of the list, so the target is 1 - 300 / 600 = 0.5. True means that a
    // timed scroll has begun.
    ASSERT_TRUE(sv->scrollToRow(3, 100, 0.5f));
    EXPECT_TRUE(sv->scrolling());
    float last = sv->normalizedPosition();
    int frames = 0;
    while (sv->scrolling() && frames < 200) {
        rt.frame(1.0f / 60);
        ++frames;
        EXPECT_LE(sv->normalizedPosition(), last) << "moves towards the row only";
        last = sv->normalizedPosition();
    }
    // 0.5 of the position at 0.5 per second: one second of frames.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 61);
    // Compared exactly on purpose: the last step must land on the target itself, not on the
    // nearest multiple of a frame's step.
    EXPECT_EQ(sv->normalizedPosition(), 0.5f);
    EXPECT_NEAR(rowTop(3), 200, 1e-3f) << "row 3's top at the viewport's top";

    // By row object, and back up at once with speed 0.
    sv->scrollToRow(*rows[5], 1);
    runUntilStill(200);
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1 - 500.f / 600);
    EXPECT_NEAR(rowTop(5), 200, 1e-3f);
    // Speed 0 jumps at once, and the false says that no scroll is left running.
    EXPECT_FALSE(sv->scrollToRow(1, 100, 0));
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1 - 100.f / 600);
    EXPECT_NEAR(rowTop(1), 200, 1e-3f);
}

TEST_F(ScrollFixture, FocusAlignmentPlacesTheRowInTheViewport) {
    // Viewport 200..-200: centred, row 5's middle lands on 0; at the bottom, its bottom on -200.
    struct Case {
        // 0 puts the row at the viewport's top, 0.5 in the middle and 1 at the bottom.
        float alignment;
        int row;
        float top;
    };
    // The offset is the row's start less the alignment's share of the free 300 units (400 - 100).
    // Row 5 at 0.5 gives 500 - 150 = 350, so its top is at 200 - 500 + 350 = 50. Row 9 would need
    // 750 and clamps to 600, which gives -100.
    for (Case c : {Case{0.5f, 5, 50}, Case{1, 5, -100}, Case{0.5f, 0, 200}, Case{0.5f, 9, -100}}) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << " row " << c.row);
        sv->focusAlignment = c.alignment;
        sv->scrollToRow(*rows[size_t(c.row)], 0);
        EXPECT_NEAR(rowTop(c.row), c.top, 1e-3f);  // rows 0 and 9 clamp at the list's ends
    }
    sv->focusAlignment = 0.5f;
    // The index form follows the alignment too: 200 - 150 = 50 units of offset.
    sv->scrollToRow(2, 100, 0);
    EXPECT_NEAR(rowTop(2), 50, 1e-3f);
}

TEST_F(ScrollFixture, ScrollTargetsClampAtTheEnds) {
    // Row 9 starts at 900, past the 600 that can be scrolled. At speed 2 the whole list takes half
    // a second, about 30 frames.
    sv->scrollToRow(9, 100, 2);
    EXPECT_LT(runUntilStill(200), 200);
    EXPECT_EQ(sv->normalizedPosition(), 0.f) << "the last rows cannot reach the top";
    CanvasRect last;
    ASSERT_TRUE(canvasRectOf(*rows[9], last));
    EXPECT_NEAR(last.min.y, -200, 1e-3f) << "the last row's bottom at the viewport's bottom";

    // A negative row gives a negative offset, which clamps to the top.
    sv->scrollToRow(-3, 100, 2);
    runUntilStill(200);
    EXPECT_EQ(sv->normalizedPosition(), 1.f);

    // A list shorter than its viewport stays at the top whatever is asked.
    for (int i = 3; i < 10; ++i) rows[size_t(i)]->setActive(false);
    sv->setNormalizedPosition(0);
    // Three rows make 300 units in a viewport of 400; the difference must read as 0, not -100.
    EXPECT_FLOAT_EQ(sv->scrollableHeight(), 0);
    EXPECT_NEAR(rowTop(0), 200, 1e-3f);
    // With nothing to scroll, the division by the scrollable height has to be avoided, and the
    // answer is the top.
    EXPECT_FLOAT_EQ(sv->positionForOffset(250), 1);
}

TEST_F(ScrollFixture, ADragOrANewScrollStopsTheRunningOne) {
    sv->scrollToRow(8, 100, 0.1f);
    rt.frame(1.0f / 60);
    float moved = sv->normalizedPosition();
    EXPECT_LT(moved, 1);
    // The press alone stops the scroll, without any movement of the pointer.
    pointer(PointerPhase::Down, {0, 0});
    EXPECT_FALSE(sv->scrolling());
    pointer(PointerPhase::Up, {0, 0});
    rt.frame(1.0f / 60);
    // Exact equality: neither the release nor the next frame may move the list further.
    EXPECT_EQ(sv->normalizedPosition(), moved);

    sv->scrollToRow(8, 100, 0.1f);
    sv->scrollToRow(2, 100, 0.1f);  // replaces the first
    // About a third of the range at 0.1 per second takes some 200 frames, hence the higher limit.
    runUntilStill(600);
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1 - 200.f / 600);

    sv->scrollToRow(8, 100, 0.1f);
    sv->object().setActive(false);
    // Checked while still inactive: switching the object off ends the scroll by itself.
    EXPECT_FALSE(sv->scrolling());
    sv->object().setActive(true);
    // Inactive scroll views jump.
    sv->object().setActive(false);
    EXPECT_FALSE(sv->scrollToRow(6, 100, 0.5f));
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 0);
}

TEST_F(Widgets, AnExplicitViewportFurtherUpClipsAndBoundsTheScroll) {
    SceneObject* root = canvas();
    SceneObject* view = element("List", root, {600, 400});
    auto* sv = view->addComponent<ScrollView>();
    SceneObject* viewport = element("Viewport", view, {0, -100}, {}, {0, 0}, {1, 1});  // y -150..150
    // It has no RectTransform and sits between content and viewport, so the viewport is not the
    // content's direct parent.
    SceneObject* holder = rt.createObject("Holder", viewport);                       // fills it
    SceneObject* content = element("Content", holder, {0, 1000}, {}, {0, 1}, {1, 1}, {.5f, 1});
    // Anchored to the content's top with a centred pivot, so -50 puts its top edge level with the
    // content's.
    SceneObject* first = element("First", content, {600, 100}, {0, -50}, {.5f, 1}, {.5f, 1});
    first->addComponent<Image>();
    sv->content = content->getComponent<RectTransform>();
    sv->viewport = viewport->getComponent<RectTransform>();

    // The content's 1000 less the viewport's 300; measured against the list's own 400 it would be
    // 600.
    EXPECT_FLOAT_EQ(sv->scrollableHeight(), 700);
    sv->setNormalizedPosition(0);
    CanvasRect r;
    ASSERT_TRUE(canvasRectOf(*content, r));
    EXPECT_NEAR(r.min.y, -150, 1e-3f) << "the content's bottom at the viewport's bottom";
    sv->setNormalizedPosition(1);
    ASSERT_TRUE(canvasRectOf(*first, r));
    EXPECT_NEAR(r.max.y, 150, 1e-3f);
    // The first row now spans 50..150; the strip 150..200 of the list is outside the viewport.
    EXPECT_EQ(ui->elementAt(screenOf({0, 100})), first);
    sv->setNormalizedPosition(1 - 30.f / 700);  // the row moves up by 30, over the viewport's top
    // The row now spans 80..180, so this point lies on it and inside the list, but above the
    // viewport's edge at 150.
    EXPECT_EQ(ui->elementAt(screenOf({0, 170})), view) << "clipped by the viewport: the list itself is hit";
    EXPECT_EQ(ui->elementAt(screenOf({0, 140})), first);
}

}  // namespace
}  // namespace sf::test
