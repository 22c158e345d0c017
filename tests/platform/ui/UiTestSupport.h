/*
 * Shared ground for interface tests: it owns a runtime with a UiSystem, builds element trees and
 * feeds pointer events. The builders stack, a button being a panel and a panel being an element,
 * and hand back raw pointers to what they made in the runtime. Pointer helpers take canvas points,
 * turn them into screen pixels and pass them straight to the UiSystem, with no frame in between.
 * Types are registered before the system is created, and the system leaves the runtime before it
 * is destroyed.
 */
#pragma once
// A runtime with a UiSystem and small builders for interface trees.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VerticalLayout.h"

namespace sf::test {

// Counts calls from designer-wired event lists.
class ClickCounter : public Component {
public:
    int32_t hits = 0;
    static void describe(TypeBuilder<ClickCounter>& t) {
        t.field<&ClickCounter::hits>("hits");
        // This string is what an event list in content uses to call the method.
        t.operation<&ClickCounter::Hit>("Hit");
    }
    void Hit() { ++hits; }
};

struct UiFixture : ::testing::Test {
    Runtime rt;
    // Declared after the runtime, so it is destroyed before it; the destructor must therefore
    // unhook it first. It is a pointer so that it can be created after the types are registered.
    std::unique_ptr<UiSystem> ui;

    UiFixture() {
        registerUiTypes();
        typeOf<ClickCounter>();
        ui = std::make_unique<UiSystem>(rt);
        rt.addSystem(ui.get());
    }
    ~UiFixture() override { rt.removeSystem(ui.get()); }

    SceneObject* canvas(const std::string& name = "Canvas", int sortOrder = 0) {
        SceneObject* o = rt.createObject(name);
        o->addComponent<Canvas>()->sortOrder = sortOrder;
        return o;
    }
    // An element with a RectTransform: centred anchors unless given.
    SceneObject* element(const std::string& name, SceneObject* parent, Vec2 size, Vec2 position = {},
                         Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
        SceneObject* o = rt.createObject(name, parent);
        auto* r = o->addComponent<RectTransform>();
        r->sizeDelta = size;
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->pivot = pivot;
        // Set last, when the anchors and pivot that the position is measured from are in place.
        r->setAnchoredPosition(position);
        return o;
    }
    SceneObject* panel(const std::string& name, SceneObject* parent, Vec2 size, Vec2 position = {}) {
        SceneObject* o = element(name, parent, size, position);
        o->addComponent<Image>();
        return o;
    }
    Button* button(const std::string& name, SceneObject* parent, Vec2 size, Vec2 position = {}) {
        SceneObject* o = panel(name, parent, size, position);
        return o->addComponent<Button>();
    }

    // Screen pixels (origin bottom-left) of a canvas point on an overlay canvas that matches
    // the width of 1080 canvas units.
    Vec2 screenOf(Vec2 canvasPoint) const {
        Vec2 screen = ui->screenSize();
        // On a screen 540 pixels wide the scale is 0.5, so the canvas point {0, 100} lands 50
        // pixels above the middle of the screen.
        float s = screen.x / 1080;
        return canvasPoint * s + screen * 0.5f;
    }
    void pointer(PointerPhase phase, Vec2 canvasPoint, int id = 0) {
        ui->handlePointer(PointerEvent{phase, screenOf(canvasPoint), id});
    }
    void tap(Vec2 canvasPoint, int id = 0) {
        pointer(PointerPhase::Down, canvasPoint, id);
        pointer(PointerPhase::Up, canvasPoint, id);
    }
};

}  // namespace sf::test
