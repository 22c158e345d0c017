// Interface trees written as content: every field set by name.
#include "platform/content/ContentLibrary.h"
#include "platform/ui/SpriteSize.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TempDir.h"

namespace sf::test {
namespace {

// The first 24 bytes of a PNG: signature and the start of the IHDR chunk.
std::string pngHeader(uint32_t w, uint32_t h) {
    // The escape ends at P, which is no hex digit, so the byte 0x89 and the letters stay apart.
    std::string s = "\x89PNG\r\n\x1a\n";
    // The explicit length keeps the three leading zero bytes; built from a plain literal, the
    // string would end at the first of them. The 0x0d is the chunk's length, 13 bytes.
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    // PNG stores sizes with the highest byte first, so 300 (0x12c) is written as 00 00 01 2c.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xff);
    // Five more bytes bring the IHDR data to its 13: two sizes of four bytes plus these. No
    // checksum or pixels follow, so such a file serves for asking the size but not for decoding a
    // picture.
    return s + std::string(5, '\0');
}

// References are written as paths from the root, with a colon before the component type where one
// is meant. The slider's fillRect and the list's content name children that appear further down
// the text than the component that refers to them.
const char* kScene = R"({"objects": [
  {"name": "Counter", "components": [{"type": "ClickCounter"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "sortOrder": 3, "screenMatch": "Width",
                                      "referenceResolution": [1080, 1920]}],
   "children": [
     {"name": "Money", "position": [0, 860, 0],
      "components": [{"type": "RectTransform", "sizeDelta": [600, 120]},
                     {"type": "TextLabel", "text": "$0", "fontSize": 64, "alignment": "MiddleRight",
                      "bold": true, "color": "#ffcc00"}]},
     {"name": "Buy", "position": [0, -800, 0],
      "components": [{"type": "RectTransform", "sizeDelta": [400, 160]},
                     {"type": "Image", "color": [0.2, 0.7, 0.3, 1], "cornerRadius": 24},
                     {"type": "Button", "onClick": [{"target": "Counter:ClickCounter", "operation": "Hit"}]}]},
     {"name": "Progress",
      "components": [{"type": "RectTransform", "sizeDelta": [400, 40]},
                     {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 4, "wholeNumbers": true,
                      "direction": "BottomToTop", "fillRect": "Canvas/Progress/Fill"}],
      "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                                                     "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}]},
     {"name": "Icon",
      "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                      "sizeDelta": [0, 10]},
                     {"type": "Image", "sprite": "sprites/coin.png", "imageType": "Filled",
                      "fillMethod": "Vertical", "fillOrigin": "Top", "fillAmount": 0.5, "preserveAspect": true}]},
     {"name": "List",
      "components": [{"type": "RectTransform", "sizeDelta": [600, 400]},
                     {"type": "ScrollView", "content": "Canvas/List/Content", "verticalNormalizedPosition": 0.25}],
      "children": [{"name": "Content",
                    "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                    "pivot": [0.5, 1]},
                                   {"type": "VerticalLayout", "spacing": 10}]}]}
   ]}
]})";

// Loads the scene through the real content path, then follows each widget from its JSON fields to
// the behaviour they cause, so a field that is read but not applied also shows up.
TEST(UiContent, ScenesSetEveryFieldByName) {
    TempDir content("sf_ui");
    content.write("scenes/ui.json", kScene);
    content.write("sprites/coin.png", pngHeader(64, 48));
    // The scene names its component types as strings, so the types have to be known before it is
    // instantiated. The result of typeOf is dropped; the call is made for that effect alone.
    registerUiTypes();
    typeOf<ClickCounter>();

    Runtime rt;
    UiSystem ui(rt);
    rt.addSystem(&ui);
    // Sprite names in the scene are relative to the content folder, and the sprite sizes are
    // looked up separately from the ContentLibrary, so both are given the same folder.
    ui.sprites().setContentDir(content.path());
    ContentLibrary lib(content.path());
    lib.instantiateSceneFile("scenes/ui.json", rt);

    auto* canvas = rt.findByPath("Canvas")->getComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortOrder, 3);
    auto* money = rt.findByPath("Canvas/Money")->getComponent<TextLabel>();
    EXPECT_EQ(money->text, "$0");
    EXPECT_EQ(money->alignment, TextAlignment::MiddleRight);
    EXPECT_TRUE(money->bold);
    // The hex colour's green byte is 0xcc, or 204, and 204 / 255 = 0.8.
    EXPECT_NEAR(money->color.g, 0.8f, 1e-6f);
    CanvasRect r;
    ASSERT_TRUE(canvasRectOf(*rt.findByPath("Canvas/Money"), r));
    // Canvas coordinates have their origin in the middle, so a centred element's position is also
    // the centre of its rect.
    EXPECT_NEAR(r.center().y, 860, 1e-3f);

    // The designer-wired click, as the input script would do it.
    SceneObject* buy = rt.findByPath("Canvas/Buy");
    // Runs the onClick list without any pointer event. The list finds the counter by path and
    // calls Hit by name, so one hit proves both lookups.
    ASSERT_TRUE(rt.input().clickHandler(*buy));
    EXPECT_EQ(rt.findByPath("Counter")->getComponent<ClickCounter>()->hits, 1);
    EXPECT_FLOAT_EQ(buy->getComponent<Image>()->cornerRadius, 24);

    auto* slider = rt.findByPath("Canvas/Progress")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_EQ(slider->direction, SliderDirection::BottomToTop);
    // The value came straight from content and not through setValue, so the fill gets its size
    // only in the layout at the end of a frame.
    rt.frame(1.0f / 60);
    ASSERT_TRUE(canvasRectOf(*rt.findByPath("Canvas/Progress/Fill"), r));
    // Value 4 in 0..10 is 0.4 of the bar, so the fill is 16 of its 40 units high.
    EXPECT_NEAR(r.height(), 40 * 0.4f, 1e-3f);

    auto* icon = rt.findByPath("Canvas/Icon")->getComponent<Image>();
    EXPECT_EQ(icon->imageType, ImageType::Filled);
    EXPECT_EQ(icon->fillOrigin, FillOrigin::Top);
    Vec2 px;
    ASSERT_TRUE(icon->spritePixelSize(px));
    EXPECT_EQ(px, (Vec2{64, 48}));
    // The icon's anchors span the canvas width, where sizeDelta.x is added to the parent's width.
    // Writing 64 there would give a rect 64 wider than the canvas, so the stretch has to be
    // allowed for.
    ASSERT_TRUE(icon->setNativeSize());
    ASSERT_TRUE(canvasRectOf(icon->object(), r));
    EXPECT_NEAR(r.width(), 64, 1e-3f) << "native size whatever the stretched anchors";
    EXPECT_NEAR(r.height(), 48, 1e-3f);
    icon->sprite = "sprites/missing.png";
    EXPECT_FALSE(icon->setNativeSize());

    auto* list = rt.findByPath("Canvas/List")->getComponent<ScrollView>();
    // The position from content is kept although this list has no rows to scroll.
    EXPECT_FLOAT_EQ(list->normalizedPosition(), 0.25f);
    ASSERT_NE(list->content.get(), nullptr);
    EXPECT_EQ(&list->content->object(), rt.findByPath("Canvas/List/Content"));
    // The system is declared after the runtime and so is destroyed first; it is taken out here so
    // that the runtime holds no pointer to it by then.
    rt.removeSystem(&ui);
}

TEST(UiContent, PngHeadersGiveTheSpriteSize) {
    TempDir content("sf_ui");
    content.write("sprites/a.png", pngHeader(300, 20));
    content.write("sprites/bad.png", "not an image at all, just text");
    int w = 0, h = 0;
    EXPECT_TRUE(readPngSize(content.at("sprites/a.png"), w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 20);
    EXPECT_FALSE(readPngSize(content.at("sprites/bad.png"), w, h));
    EXPECT_FALSE(readPngSize(content.at("sprites/none.png"), w, h));

    SpriteSizeCache cache;
    // The cache takes names relative to this folder, while readPngSize above is given the full
    // path.
    cache.setContentDir(content.path());
    Vec2 s;
    EXPECT_TRUE(cache.size("sprites/a.png", s));
    EXPECT_EQ(s, (Vec2{300, 20}));
    EXPECT_FALSE(cache.size("", s));
    EXPECT_FALSE(cache.size("sprites/bad.png", s));
}

}  // namespace
}  // namespace sf::test
