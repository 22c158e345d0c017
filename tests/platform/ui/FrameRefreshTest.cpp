// A headless frame draws nothing, so its end only marks the interface stale; the first read
// after it brings the interface's own state up to date (rows arranged, slider fills, scroll
// positions, button tints) instead of laying out every element. That state must come out
// exactly as layout passes leave it once nothing moves any more: the same interface is built
// twice, changed the same way, and one copy ends a frame and is read while the other is only
// laid out.
#include "tests/platform/ui/UiTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/content/StateDump.h"

namespace sf::test {
namespace {

// One copy of the interface in its own runtime.
struct Copy {
    Runtime rt;
    UiSystem ui{rt};
    std::vector<SceneObject*> objects;  // in creation order, the same in both copies
    Slider* bar = nullptr;
    Slider* hiddenBar = nullptr;
    Slider* offCanvasBar = nullptr;
    Slider* disabledBar = nullptr;
    Button* button = nullptr;
    VerticalLayout* outer = nullptr;
    SceneObject* rows = nullptr;
    SceneObject* doomed = nullptr;

    Copy() {
        registerUiTypes();
        rt.addSystem(&ui);
        SceneObject* world = make("World", nullptr);
        world->addComponent<Canvas>()->renderMode = CanvasMode::WorldSpace;
        SceneObject* hud = make("Hud", nullptr);
        hud->addComponent<Canvas>()->sortOrder = 2;
        SceneObject* back = make("Back", nullptr);
        back->addComponent<Canvas>()->sortOrder = 1;

        bar = slider("Bar", world);
        hiddenBar = slider("Hidden", make("Off", world, {200, 40}));
        offCanvasBar = slider("Loose", make("NoCanvas", nullptr, {200, 40}));
        disabledBar = slider("Disabled", back);
        doomed = make("Doomed", back, {100, 40});
        slider("UnderDoomed", doomed);

        button = make("Button", hud, {200, 80})->addComponent<Button>();
        button->targetGraphic = button->object().addComponent<Image>();

        // A scroll view over a list whose rows are lists themselves: each fits its height to
        // its rows, and the outer list reads those heights, so the order of arranging shows.
        SceneObject* view = make("List", hud, {600, 300});
        auto* sv = view->addComponent<ScrollView>();
        SceneObject* viewport = make("Viewport", view, {0, 0}, {0, 0}, {1, 1});
        rows = make("Rows", viewport, {0, 0}, {0, 1}, {1, 1});
        outer = rows->addComponent<VerticalLayout>();
        outer->fitContentHeight = true;
        sv->content = rows->getComponent<RectTransform>();
        for (int i = 0; i < 3; ++i) {
            SceneObject* group = make("Group", rows, {0, 10});
            group->addComponent<VerticalLayout>()->fitContentHeight = true;
            for (int k = 0; k <= i; ++k) make("Line", group, {0, 50});
        }
    }
    ~Copy() { rt.removeSystem(&ui); }

    SceneObject* make(const char* name, SceneObject* parent, Vec2 size = {100, 100}, Vec2 anchorMin = {0.5f, 0.5f},
                      Vec2 anchorMax = {0.5f, 0.5f}) {
        SceneObject* o = rt.createObject(name, parent);
        auto* r = o->addComponent<RectTransform>();
        r->sizeDelta = size;
        r->setAnchors(anchorMin, anchorMax);
        objects.push_back(o);
        return o;
    }
    Slider* slider(const char* name, SceneObject* parent) {
        SceneObject* o = make(name, parent, {200, 40});
        SceneObject* fill = make("Fill", o, {0, 0}, {0, 0}, {1, 1});
        fill->addComponent<Image>();
        auto* s = o->addComponent<Slider>();
        s->fillRect = fill->getComponent<RectTransform>();
        return s;
    }

    // Changes that take effect only when the interface is next brought up to date: a bar's
    // range (its value stays, its fill does not move by itself), a button made inactive, rows
    // added to the lists.
    void change() {
        for (Slider* s : {bar, hiddenBar, offCanvasBar, disabledBar}) s->maxValue = 4;
        hiddenBar->object().parent()->setActive(false);
        disabledBar->setEnabled(false);
        rt.destroy(doomed);  // freed at the end of the frame: no longer compared
        std::erase_if(objects, [this](SceneObject* o) { return o == doomed || o->isChildOf(doomed); });
        button->interactable = false;
        make("Line", rows->children()[0], {0, 70});
        make("Late", rows, {0, 30});
    }
};

// Every element's rect and every image's fill and tint.
std::vector<float> state(const Copy& c) {
    std::vector<float> out;
    for (SceneObject* o : c.objects) {
        const auto* r = o->getComponent<RectTransform>();
        Vec2 p = r->anchoredPosition();
        out.insert(out.end(), {r->anchorMin.x, r->anchorMin.y, r->anchorMax.x, r->anchorMax.y, r->pivot.x,
                               r->pivot.y, r->sizeDelta.x, r->sizeDelta.y, p.x, p.y});
        if (const auto* img = o->getComponent<Image>()) {
            Color t = img->tint();
            out.insert(out.end(), {img->fillAmount, t.r, t.g, t.b, t.a});
        }
    }
    return out;
}

// Lays a copy out until a pass moves nothing (a list of lists takes two).
void settle(Copy& c) {
    for (int i = 0; i < 8; ++i) {
        const std::vector<float> before = state(c);
        c.ui.layout();
        if (state(c) == before) return;
    }
    ADD_FAILURE() << "the passes never settled";
}

TEST(FrameRefresh, AHeadlessFrameLeavesTheInterfaceAsALayoutPassDoes) {
    Copy framed, laidOut;
    for (Copy* c : {&framed, &laidOut})
        for (Slider* s : {c->bar, c->hiddenBar, c->offCanvasBar, c->disabledBar}) s->setValue(1);
    framed.rt.frame(1.0f / 60);
    framed.ui.bringUpToDate();
    settle(laidOut);
    ASSERT_EQ(state(framed), state(laidOut));

    framed.change();
    laidOut.change();
    const std::vector<float> before = state(framed);
    framed.rt.frame(1.0f / 60);
    EXPECT_EQ(state(framed), before) << "the frame's end writes nothing";
    framed.ui.bringUpToDate();
    settle(laidOut);
    EXPECT_EQ(state(framed), state(laidOut));
    // And the refresh did bring things up to date: the visible bar's fill moved to a quarter,
    // the lists took their new rows, while the bars a pass does not reach kept their fills.
    EXPECT_NE(state(framed), before);
    EXPECT_FLOAT_EQ(framed.bar->fillRect->anchorMax.x, 0.25f);
    for (Slider* s : {framed.hiddenBar, framed.offCanvasBar, framed.disabledBar})
        EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 1) << s->object().name();
    // The outer list is arranged before its groups, so one refresh would still read the first
    // group's height from before its new line (50 + 100 + 150 + 30); the refresh settles the
    // lists: 120 + 100 + 150 + 30.
    EXPECT_FLOAT_EQ(framed.rows->getComponent<RectTransform>()->sizeDelta.y, 400);
    EXPECT_FLOAT_EQ(framed.rows->children()[0]->getComponent<RectTransform>()->sizeDelta.y, 120);
}

// The frame skips whatever already stands where a pass would put it, so each change alone
// must still be seen, including one a pass undoes (a row or a fill moved by hand).
TEST(FrameRefresh, EachChangeAloneIsBroughtUpToDate) {
    struct Case {
        const char* name;
        void (*change)(Copy&);
    };
    const Case cases[] = {
        {"row moved by hand", [](Copy& c) { c.rows->children()[1]->setLocalPosition({5, -40, 0}); }},
        {"line grows", [](Copy& c) { c.rows->children()[2]->children()[0]->getComponent<RectTransform>()->sizeDelta.y = 80; }},
        {"line hidden", [](Copy& c) { c.rows->children()[2]->children()[1]->setActive(false); }},
        {"list spacing", [](Copy& c) { c.outer->spacing = 7; }},
        {"content moved by hand", [](Copy& c) { c.rows->setLocalPosition({0, 123, 0}); }},
        {"bar range", [](Copy& c) { c.bar->maxValue = 8; }},
        {"fill moved by hand", [](Copy& c) { c.bar->fillRect->anchorMax.x = 0.9f; }},
        {"button disabled", [](Copy& c) { c.button->interactable = false; }},
        {"tint set by hand", [](Copy& c) { c.button->targetGraphic->setTint({0, 1, 0, 1}); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Copy framed, laidOut;
        for (Copy* c : {&framed, &laidOut}) c->bar->setValue(1);
        framed.rt.frame(1.0f / 60);
        framed.ui.bringUpToDate();
        settle(laidOut);
        const std::vector<float> settled = state(framed);
        framed.rt.frame(1.0f / 60);
        framed.ui.bringUpToDate();
        ASSERT_EQ(state(framed), settled);
        ASSERT_EQ(state(laidOut), settled);
        k.change(framed);
        k.change(laidOut);
        const std::vector<float> changed = state(framed);
        framed.rt.frame(1.0f / 60);
        framed.ui.bringUpToDate();
        settle(laidOut);
        EXPECT_EQ(state(framed), state(laidOut));
        EXPECT_NE(state(laidOut), changed) << "a pass had something to bring up to date";
    }
}

// A read after changes and frames that drew nothing sees the interface as a refresh at the end
// of each frame would have left it: one copy is brought up to date after every frame, the
// other is only read, through each kind of reader. (An element that a change took out of the
// pass's reach keeps what it showed when the interface was last brought up to date, in both.)
TEST(FrameRefresh, AReadAfterHeadlessFramesSeesTheInterfaceBroughtUpToDate) {
    auto text = [](bool ok, const CanvasRect& r) {
        return ok ? std::to_string(r.min.x) + " " + std::to_string(r.min.y) + " " + std::to_string(r.max.x) + " " +
                        std::to_string(r.max.y)
                  : std::string("none");
    };
    struct Reader {
        const char* name;
        std::function<std::string(Copy&)> read;
    };
    // Each reads where the rows stand: the one added last, or the list's height.
    const Reader readers[] = {
        {"canvasRectOf",
         [&](Copy& c) {
             CanvasRect r;
             bool ok = canvasRectOf(*c.rows->children().back(), r);
             return text(ok, r);
         }},
        {"layoutRectOf",
         [&](Copy& c) {
             CanvasRect r;
             bool ok = layoutRectOf(*c.rows->children().back(), uiScreenSize(c.rt), r);
             return text(ok, r);
         }},
        {"scroll view", [](Copy& c) { return std::to_string(c.rows->getComponentInParent<ScrollView>()->scrollableHeight()); }},
        {"layout pass",
         [&](Copy& c) {
             for (const UiNode& n : c.ui.layout().nodes())
                 if (n.object == c.rows->children().back()) return text(true, n.place.drawnRect);
             return std::string("not reached");
         }},
        {"state dump", [](Copy& c) { return dumpState(c.rt, {}); }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        Copy eager, lazy;
        for (Copy* c : {&eager, &lazy}) {
            c->bar->setValue(1);
            c->rt.frame(1.0f / 60);
            c->ui.bringUpToDate();
            c->change();
            for (int i = 0; i < 2; ++i) {
                c->rt.frame(1.0f / 60);
                if (c == &eager) c->ui.bringUpToDate();
            }
        }
        ASSERT_TRUE(lazy.ui.stale());
        const std::vector<float> before = state(lazy);
        const std::string seen = reader.read(lazy);
        EXPECT_FALSE(lazy.ui.stale());
        EXPECT_EQ(seen, reader.read(eager));
        EXPECT_EQ(state(lazy), state(eager));
        EXPECT_NE(state(lazy), before) << "the read brought the interface up to date";
        // Settled, not one refresh behind: 120 + 100 + 150 + 30.
        EXPECT_FLOAT_EQ(lazy.rows->getComponent<RectTransform>()->sizeDelta.y, 400);
    }
}

}  // namespace
}  // namespace sf::test
