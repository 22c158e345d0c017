/*
 * Checks the draw list that the UI system builds from canvases, images, labels, scroll views and
 * particle effects. The tests lay out elements in canvas units, with y up and the origin in the
 * middle, and compare the collected items in pixels, with y down from the top-left corner. The
 * default screen gives one pixel per canvas unit; several tests halve it so that a forgotten scale
 * shows. A fake painter records the order of the calls and supplies predictable text widths. Each
 * test collects the list again after changing something.
 */
#include <string>
#include <vector>

#include "platform/effects/ParticleEffect.h"
#include "platform/ui/UIParticle.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace sf::test {
namespace {

// Measures text as half its size per byte wide and its size high.
class FakePainter : public UiPainter {
public:
    std::vector<std::string> calls;
    void beginCanvas(const UiCanvasPaint& c) override { calls.push_back("canvas " + c.canvas->object().name()); }
    void quad(const UiQuad& q) override { calls.push_back("quad " + q.source->name()); }
    void text(const UiText& t) override { calls.push_back("text " + std::string(t.text)); }
    // Fixed proportions make the shrinking test computable by hand: 40 bytes at 20 px are 40 * 20
    // * 0.5 = 400 wide.
    Vec2 measureText(std::string_view s, float px, bool) override { return {float(s.size()) * px * 0.5f, px}; }
};

void expectPaint(const PaintRect& r, PaintRect want, const std::string& what = {}) {
    EXPECT_NEAR(r.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(r.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(r.w, want.w, 1e-3f) << what;
    EXPECT_NEAR(r.h, want.h, 1e-3f) << what;
}

// Keeps the last collected list. Pointers returned by `find` point into `items`, so they must be
// looked up again after the list is collected anew.
struct DrawList : UiFixture {
    std::vector<UiDrawItem> items;
    const UiDrawItem* find(const SceneObject* source, UiDrawKind kind) const {
        for (const UiDrawItem& i : items) {
            if (i.kind != kind) continue;
            // A quad and a text keep their source in different members of the item, so the kind
            // decides which one is read. Only these two kinds can be looked up.
            const SceneObject* s = kind == UiDrawKind::Quad ? i.quad.source : i.text.source;
            if (s == source) return &i;
        }
        // Null means the element was not drawn, which several tests expect.
        return nullptr;
    }
};

TEST_F(DrawList, ItemsComeInDrawingOrderInPaintSpace) {
    ui->setScreenSize({540, 960});
    // Top is created before Base but has the higher order, so sorting and not creation order must
    // decide. World has the highest order of all and still comes first, because it is a
    // world-space canvas.
    SceneObject* top = canvas("Top", 1);
    SceneObject* base = canvas("Base", 0);
    SceneObject* world = canvas("World", 7);
    world->getComponent<Canvas>()->renderMode = CanvasMode::WorldSpace;
    panel("Sign", world, {100, 50});
    SceneObject* card = panel("Card", base, {200, 100}, {0, -800});
    card->addComponent<TextLabel>()->text = "Card";
    panel("Badge", card, {20, 20});
    panel("Cover", top, {50, 50});
    panel("Hidden", base, {50, 50})->setActive(false);

    FakePainter painter;
    ui->paint(painter);
    const std::vector<std::string> want = {"canvas World", "quad Sign",  "canvas Base", "quad Card",
                                           "text Card",    "quad Badge", "canvas Top",  "quad Cover"};
    EXPECT_EQ(painter.calls, want);

    ui->collectDrawList(items);
    // With 0.5 pixels per unit the left edge is (-100 + 540) * 0.5 = 220 and the top edge (960 +
    // 750) * 0.5 = 855. The top comes from the larger canvas y, as the y axis is flipped.
    const UiDrawItem* q = find(card, UiDrawKind::Quad);
    ASSERT_NE(q, nullptr);
    // Half-size screen: canvas (-100, -850)..(100, -750) -> pixels from the top-left.
    expectPaint(q->quad.rect, {220, 855, 100, 50});
    // The third item, after the World canvas and its Sign.
    const UiDrawItem* baseHead = &items[2];
    ASSERT_EQ(baseHead->kind, UiDrawKind::Canvas);
    expectPaint(baseHead->canvas.bounds, {0, 0, 540, 960});
    EXPECT_FLOAT_EQ(baseHead->canvas.pixelsPerUnit, 0.5f);
}

TEST_F(DrawList, LabelsAlignInTheirRectAndScaleWithTheCanvas) {
    ui->setScreenSize({540, 960});
    SceneObject* root = canvas();
    SceneObject* box = element("Box", root, {400, 100});
    auto* label = box->addComponent<TextLabel>();
    label->text = "Hello";
    label->fontSize = 40;
    label->bold = true;
    struct Case {
        TextAlignment a;
        UiHAlign h;
        UiVAlign v;
        // The point of the rect that the text hangs on, not the corner of the text: the middle of
        // (170, 455, 200, 50) is (270, 480).
        Vec2 at;
    };
    // The rect is (170, 455, 200, 50) in pixels.
    const Case cases[] = {
        {TextAlignment::UpperLeft, UiHAlign::Left, UiVAlign::Top, {170, 455}},
        {TextAlignment::MiddleCenter, UiHAlign::Center, UiVAlign::Middle, {270, 480}},
        {TextAlignment::LowerRight, UiHAlign::Right, UiVAlign::Bottom, {370, 505}},
        {TextAlignment::MiddleLeft, UiHAlign::Left, UiVAlign::Middle, {170, 480}},
    };
    for (const Case& c : cases) {
        label->alignment = c.a;
        ui->collectDrawList(items);
        const UiDrawItem* t = find(box, UiDrawKind::Text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text.hAlign, c.h);
        EXPECT_EQ(t->text.vAlign, c.v);
        EXPECT_NEAR(t->text.position.x, c.at.x, 1e-3f);
        EXPECT_NEAR(t->text.position.y, c.at.y, 1e-3f);
        // Font size 40 at half a pixel per unit.
        EXPECT_FLOAT_EQ(t->text.pixelSize, 20);
        EXPECT_TRUE(t->text.bold);
    }
    // The element's own scale multiplies the canvas scale: 40 * 0.5 * 0.5 = 10.
    box->setLocalScale({0.5f, 0.5f, 1});
    ui->collectDrawList(items);
    EXPECT_FLOAT_EQ(find(box, UiDrawKind::Text)->text.pixelSize, 10);
    box->setLocalScale({1, 1, 1});

    // Shrinking to fit: 40 bytes at 20 px measure 400 wide in a rect 200 wide.
    label->text = std::string(40, 'x');
    label->shrinkToFit = true;
    label->minFontSize = 4;
    FakePainter painter;
    // The painter is passed along because shrinking needs a measured text width: 20 px * 200 / 400
    // = 10 px.
    ui->collectDrawList(items, &painter);
    EXPECT_NEAR(find(box, UiDrawKind::Text)->text.pixelSize, 10, 1e-3f);
    // The floor is in canvas units as well, so 30 becomes 15 px. It wins over the 10 px that would
    // fit, and the text stays too wide.
    label->minFontSize = 30;  // 15 px floor
    ui->collectDrawList(items, &painter);
    EXPECT_NEAR(find(box, UiDrawKind::Text)->text.pixelSize, 15, 1e-3f);
    label->text = "";
    ui->collectDrawList(items, &painter);
    EXPECT_EQ(find(box, UiDrawKind::Text), nullptr);
}

TEST_F(DrawList, ScrollViewportsClipTheirRows) {
    SceneObject* root = canvas();
    SceneObject* view = element("List", root, {600, 400});
    auto* sv = view->addComponent<ScrollView>();
    // Anchored to the top edge and stretched to the view's width, so a width of 0 means as wide as
    // the view. At 1000 high it leaves 600 to scroll.
    SceneObject* content = element("Content", view, {0, 1000}, {}, {0, 1}, {1, 1}, {.5f, 1});
    sv->content = content->getComponent<RectTransform>();
    // Rows centred `y` below the content's top.
    auto row = [&](const char* name, float y) {
        SceneObject* o = element(name, content, {600, 100}, {0, -y}, {.5f, 1}, {.5f, 1});
        o->addComponent<Image>();
        return o;
    };
    // Its middle lies 100 below the view's top, so it spans y 50..150, well inside.
    SceneObject* inside = row("Inside", 100);
    SceneObject* across = row("Across", 400);  // y -250..-150 against the view's -200..200
    // With a sprite the cut also has to show in the texture coordinates.
    across->getComponent<Image>()->sprite = "sprites/row.png";
    SceneObject* rounded = row("Rounded", 400);
    rounded->getComponent<Image>()->cornerRadius = 16;
    rounded->addComponent<TextLabel>()->text = "half shown";
    // Spans y -650..-550, wholly below the view's bottom at -200.
    SceneObject* below = row("Below", 800);
    SceneObject* turned = row("Turned", 400);
    // A rotated quad can't be cut to a smaller upright rect, so it needs the scissor.
    turned->setLocalEulerAngles({0, 0, 30});

    ui->collectDrawList(items);
    // The view's rect (-300, -200)..(300, 200) is (240, 760, 600, 400) in pixels.
    const UiDrawItem* a = find(across, UiDrawKind::Quad);
    ASSERT_NE(a, nullptr);
    expectPaint(a->quad.rect, {240, 1110, 600, 50}, "cut at the viewport's bottom");
    // The rect itself has been cut, 100 high down to 50, so no scissor is needed.
    EXPECT_FALSE(a->quad.clipped);
    expectPaint(a->quad.uv, {0, 0, 1, 0.5f}, "the texture is cut too");
    EXPECT_NE(find(inside, UiDrawKind::Quad), nullptr);
    EXPECT_FALSE(find(inside, UiDrawKind::Quad)->quad.clipped);
    EXPECT_EQ(find(below, UiDrawKind::Quad), nullptr) << "entirely outside";

    const UiDrawItem* r = find(rounded, UiDrawKind::Quad);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->quad.clipped) << "a rounded quad is left to the painter's scissor";
    expectPaint(r->quad.clip, {240, 760, 600, 400});
    // Keeps its full height of 100, since cutting the rect would put rounded corners on the cut
    // edge.
    expectPaint(r->quad.rect, {240, 1110, 600, 100});
    EXPECT_FLOAT_EQ(r->quad.cornerRadius, 16);
    ASSERT_NE(find(rounded, UiDrawKind::Text), nullptr);
    EXPECT_TRUE(find(rounded, UiDrawKind::Text)->text.clipped);
    EXPECT_EQ(find(inside, UiDrawKind::Quad)->quad.rotation, 0.0f);

    // A turned image keeps its whole rect and turn; the painter's scissor cuts it.
    const UiDrawItem* t = find(turned, UiDrawKind::Quad);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->quad.rotation, 30, 1e-3f);
    EXPECT_TRUE(t->quad.clipped);
    expectPaint(t->quad.rect, {240, 1110, 600, 100});
    expectPaint(t->quad.uv, {0, 0, 1, 1});

    // Scrolled down by 600, the last rows come in.
    sv->setNormalizedPosition(0);
    ui->collectDrawList(items);
    // The row was at 50..150 and has moved up by 600, out of the view's -200..200, while Below now
    // sits in the middle.
    EXPECT_EQ(find(inside, UiDrawKind::Quad), nullptr);
    ASSERT_NE(find(below, UiDrawKind::Quad), nullptr);
}

TEST_F(DrawList, ColourTintFillAndWorldPlacement) {
    SceneObject* root = canvas();
    Button* b = button("Buy", root, {200, 100});
    b->getComponent<Image>()->color = {1, 0.5f, 0, 1};
    // A button that can't be used multiplies its image colour by its disabled colour: green starts
    // at 0.5, so 0.5 * d.g is expected.
    b->interactable = false;
    SceneObject* ghost = panel("Ghost", root, {50, 50});
    ghost->getComponent<Image>()->color = {1, 1, 1, 0};  // a hit area only
    SceneObject* empty = panel("Empty", root, {50, 50});
    empty->getComponent<Image>()->imageType = ImageType::Filled;
    // A filled image with nothing filled has no area to draw, although its element is still there.
    empty->getComponent<Image>()->fillAmount = 0;

    ui->collectDrawList(items);
    const UiDrawItem* q = find(&b->object(), UiDrawKind::Quad);
    ASSERT_NE(q, nullptr);
    Color d = b->disabledColor;
    EXPECT_NEAR(q->quad.color.g, 0.5f * d.g, 1e-6f);
    EXPECT_NEAR(q->quad.color.a, d.a, 1e-6f);
    EXPECT_EQ(find(ghost, UiDrawKind::Quad), nullptr);
    EXPECT_EQ(find(empty, UiDrawKind::Quad), nullptr);
    // Ghost and Empty both cover the middle of the screen and the later one is drawn on top, so
    // Empty takes the press.
    EXPECT_EQ(ui->elementAt(screenOf({0, 0})), empty) << "invisible elements still take presses";

    SceneObject* sign = canvas("Sign");
    auto* c = sign->getComponent<Canvas>();
    c->renderMode = CanvasMode::WorldSpace;
    c->worldSize = {400, 100};
    c->worldUnitsPerPixel = 0.01f;
    // 400 x 100 canvas units at 0.01 make a sign of 4 x 1 world units centred on (2, 3, 4). It
    // reaches from x 0 to 4 and from y 3.5 down to 2.5.
    sign->setPosition({2, 3, 4});
    ui->collectDrawList(items);
    // The sign was created last but heads the list, since world-space canvases come first.
    ASSERT_EQ(items[0].kind, UiDrawKind::Canvas);
    ASSERT_TRUE(items[0].canvas.worldSpace);
    // The matrix takes canvas coordinates measured from the top-left with y down, so (0, 0) is the
    // upper corner in the world.
    Vec3 topLeft = items[0].canvas.toWorld.transformPoint({0, 0, 0});
    Vec3 bottomRight = items[0].canvas.toWorld.transformPoint({400, 100, 0});
    EXPECT_NEAR(topLeft.x, 0, 1e-5f);
    EXPECT_NEAR(topLeft.y, 3.5f, 1e-5f);
    EXPECT_NEAR(topLeft.z, 4, 1e-5f);
    EXPECT_NEAR(bottomRight.x, 4, 1e-5f);
    EXPECT_NEAR(bottomRight.y, 2.5f, 1e-5f);
    EXPECT_EQ(ui->elementAt(ui->screenSize() * 0.5f), empty) << "world canvases take no presses";
}


// Screen-space effects under a UIParticle are drawn as one quad per particle at their element,
// lengths scaled by the UIParticle and the element; others are left to the 3D view or unseen.
TEST_F(DrawList, ParticlesUnderAUIParticleAreQuadsAtTheirElement) {
    ui->setScreenSize({540, 960});
    SceneObject* root = canvas();
    SceneObject* burst = element("Burst", root, {10, 10}, {100, 200});
    auto* host = burst->addComponent<UIParticle>();
    host->scale = 2;
    host->roundParticles = false;
    // Adds an effect that emits one burst of three particles with no speed and no further
    // emission, so they stay on their element and their rects can be worked out exactly.
    auto effect = [&](SceneObject* o, bool screenSpace, Vec3 at) {
        o->setLocalPosition(at);
        auto* fx = o->addComponent<ParticleEffect>();
        fx->screenSpace = screenSpace;
        fx->playOnAwake = false;
        fx->looping = false;
        fx->emissionRate = 0;
        fx->burstCount = 3;
        fx->startSpeed = 0;
        fx->startSize = 10;
        fx->startColor = {1, 0, 0, 1};
        return fx;
    };
    ParticleEffect* own = effect(burst, true, {100, 200, 0});
    ParticleEffect* child = effect(rt.createObject("Spark", burst), true, {5, 0, 0});
    ParticleEffect* world = effect(rt.createObject("World", burst), false, {});
    ParticleEffect* loose = effect(rt.createObject("Loose", root), true, {});
    host->play();
    // Both are started by hand, so their absence from the list is down to where they belong and
    // not to being idle.
    loose->play();
    world->play();
    // One short step lets the bursts come out before the list is collected.
    for (ParticleEffect* fx : {own, child, world, loose}) fx->simulate(0.01f);
    EXPECT_TRUE(child->isPlaying()) << "play reaches the effects below";

    ui->collectDrawList(items);
    std::vector<const UiQuad*> quads;
    for (const UiDrawItem& i : items)
        if (i.kind == UiDrawKind::Quad) quads.push_back(&i.quad);
    ASSERT_EQ(quads.size(), 6u) << "three of its own and three of the spark";
    // Canvas (100, 200), particles 20 units wide; half-size screen: 10 pixels at (320, 380).
    for (int i = 0; i < 3; ++i) {
        // The quads name the element that carries the effect as their source, and the host's own
        // come before the child's.
        EXPECT_EQ(quads[size_t(i)]->source, burst);
        // Size 10 times the host's scale 2 times 0.5 pixels per unit is 10 pixels. The middle is
        // ((100 + 540) * 0.5, (960 - 200) * 0.5) = (320, 380), and half the size is taken off for
        // the corner.
        expectPaint(quads[size_t(i)]->rect, {315, 375, 10, 10});
        EXPECT_EQ(quads[size_t(i)]->cornerRadius, 0);
    }
    // The spark's element sits 5 units right of the burst (2.5 pixels); its particles take the
    // host's scale.
    for (int i = 3; i < 6; ++i) expectPaint(quads[size_t(i)]->rect, {317.5f, 375, 10, 10});
    host->roundParticles = true;
    ui->collectDrawList(items);
    for (const UiDrawItem& i : items) {
        if (i.kind != UiDrawKind::Quad) continue;
        // Half of the 10 pixel side, which turns each square into a circle.
        EXPECT_FLOAT_EQ(i.quad.cornerRadius, 5);
    }
}

}  // namespace
}  // namespace sf::test
