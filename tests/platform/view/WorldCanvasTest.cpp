// Where the window draws world-space canvases, and touches reaching the interface. No GL.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/detail/EventTranslator.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "platform/view/InputFeed.h"
#include "platform/view/WorldCanvasPlacement.h"
#include "tests/support/MathExpect.h"

namespace sf {
namespace {

struct UiRun : ::testing::Test {
    Runtime rt;
    UiSystem ui{rt};
    UiRun() {
        registerUiTypes();
        rt.addSystem(&ui);
    }
    ~UiRun() override { rt.removeSystem(&ui); }

    SceneObject* element(const char* name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax) {
        SceneObject* o = rt.createObject(name, parent);
        auto* r = o->addComponent<RectTransform>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->sizeDelta = {};
        o->addComponent<Image>();
        return o;
    }
    const UiDrawItem* find(const std::vector<UiDrawItem>& items, UiDrawKind kind, const SceneObject* source = nullptr) {
        for (const UiDrawItem& it : items) {
            if (it.kind != kind) continue;
            if (kind == UiDrawKind::Canvas || it.quad.source == source) return &it;
        }
        return nullptr;
    }
};

using WorldCanvas = UiRun;

// A 2.6 x 1.1 m price tag on a turned, scaled object: its quads land where the object puts
// them, and facing the camera keeps centre and size but turns the plane square to the view,
// reading left to right and top down on screen.
TEST_F(WorldCanvas, PlacedByTheObjectOrFacingTheCamera) {
    SceneObject* tag = rt.createObject("Tag");
    tag->setPosition({-0.6f, 0.75f, 3.2f});
    tag->setEulerAngles({0, 40, 0});
    tag->setLocalScale({2, 2, 2});
    auto* c = tag->addComponent<Canvas>();
    c->renderMode = CanvasMode::WorldSpace;
    c->worldSize = {260, 110};
    c->worldUnitsPerPixel = 0.005f;
    SceneObject* panel = element("Panel", tag, {0, 0}, {1, 1});
    SceneObject* fill = element("Fill", panel, {0, 0}, {0.5f, 0.25f});  // bottom-left quarter strip

    std::vector<UiDrawItem> items;
    ui.collectDrawList(items);
    const UiDrawItem* head = find(items, UiDrawKind::Canvas);
    const UiDrawItem* fillQuad = find(items, UiDrawKind::Quad, fill);
    ASSERT_TRUE(head && head->canvas.worldSpace && fillQuad);
    const UiCanvasPaint& paint = head->canvas;
    const PaintRect& f = fillQuad->quad.rect;

    const render::Camera cam = render::Camera::lookingAt({0, 13, -10}, {0, 0, 2}, 45);
    // As placed: the object's pose. The fill's bottom-left corner is the canvas's, 1.3 m
    // left and 0.55 m down of the centre along the object's turned axes (scale 2 x 0.005).
    const Mat4 placed = worldCanvasPlacement(paint, cam, false);
    const Vec3 right = tag->rotation() * Vec3::right(), up = tag->rotation() * Vec3::up();
    test::expectNear(placed.transformPoint({f.x, f.y + f.h, 0}), tag->position() - right * 1.3f - up * 0.55f,
                     1e-4f, "fill corner as placed");

    const Mat4 facing = worldCanvasPlacement(paint, cam, true);
    const Vec2 mid{paint.bounds.x + paint.bounds.w / 2, paint.bounds.y + paint.bounds.h / 2};
    test::expectNear(facing.transformPoint({mid.x, mid.y, 0}), tag->position(), 1e-4f, "centre kept");
    const Vec3 tl = facing.transformPoint({0, 0, 0}), tr = facing.transformPoint({paint.bounds.w, 0, 0});
    const Vec3 bl = facing.transformPoint({0, paint.bounds.h, 0});
    EXPECT_NEAR((tr - tl).length(), 2.6f, 1e-4f);
    EXPECT_NEAR((bl - tl).length(), 1.1f, 1e-4f);
    // Square to the view: both edges are perpendicular to the line of sight.
    const Vec3 forward = cam.rotation * Vec3::forward();
    EXPECT_NEAR(dot((tr - tl).normalized(), forward), 0, 1e-4f);
    EXPECT_NEAR(dot((bl - tl).normalized(), forward), 0, 1e-4f);
    // The plane's drawn side (its -z) looks back at the camera.
    EXPECT_LT(dot(facing.transformVector({0, 0, -1}).normalized(), forward), -0.999f);
    const Vec2 view{540, 960};
    auto s = [&](Vec3 p) { return *render::worldToScreen(cam, view, p); };
    EXPECT_LT(s(tl).x, s(tr).x - 10) << "text reads left to right";
    EXPECT_NEAR(s(tl).y, s(tr).y, 0.5f) << "level";
    EXPECT_LT(s(tl).y, s(bl).y - 10) << "top is up";
}

// The same finger gestures the mouse makes: SDL touch events through the window's translator
// and the input feed press a screen button, and a finger that slides off does not click it.
TEST_F(UiRun, FingerTapsPressButtonsLikeTheMouse) {
    SceneObject* root = rt.createObject("Canvas");
    root->addComponent<Canvas>();
    SceneObject* b = element("Buy", root, {0, 0}, {1, 0.5f});  // the lower half of the screen
    int clicks = 0;
    b->addComponent<Button>()->addListener([&] { ++clicks; });

    const int w = 540, h = 960;
    ui.setScreenSize({float(w), float(h)});
    render::detail::EventTranslator translator;
    InputFeed feed;
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    auto send = [&](std::vector<SDL_Event> events) {
        std::vector<render::Event> out;
        for (const SDL_Event& e : events) translator.translate(e, w, h, out);
        for (const render::Event& e : out) feed.apply(e, e.position, {float(w), float(h)}, rt.input());
        ui.dispatchPointerEvents();
        rt.frame(1.f / 60);
    };
    send({finger(SDL_FINGERDOWN, 77, 0.5f, 0.8f), finger(SDL_FINGERMOTION, 77, 0.52f, 0.8f),
          finger(SDL_FINGERUP, 77, 0.52f, 0.8f)});
    EXPECT_EQ(clicks, 1) << "a tap on the button";
    send({finger(SDL_FINGERDOWN, 78, 0.5f, 0.2f), finger(SDL_FINGERUP, 78, 0.5f, 0.2f)});
    EXPECT_EQ(clicks, 1) << "a tap above it";
    send({finger(SDL_FINGERDOWN, 79, 0.5f, 0.8f), finger(SDL_FINGERMOTION, 79, 0.5f, 0.2f),
          finger(SDL_FINGERUP, 79, 0.5f, 0.2f)});
    EXPECT_EQ(clicks, 1) << "released off the button";
    // Two fingers are two pointers: a second finger tapping elsewhere while the first holds
    // the button neither clicks it nor cancels the first finger's press.
    send({finger(SDL_FINGERDOWN, 80, 0.3f, 0.9f), finger(SDL_FINGERDOWN, 81, 0.7f, 0.1f),
          finger(SDL_FINGERUP, 81, 0.7f, 0.1f)});
    EXPECT_EQ(clicks, 1);
    send({finger(SDL_FINGERUP, 80, 0.3f, 0.9f)});
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace sf
