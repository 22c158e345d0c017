#pragma once
// A pressable element. A click is a press and a release on the same button (the pointer may
// leave and come back in between); it runs the designer-wired onClick calls first, then the
// run-time listeners in the order they were added.
//
// The button tints its target graphic (the Image on the same object unless targetGraphic is
// set) by multiplying its colour: normalColor, pressedColor while held under the pointer,
// disabledColor when not interactable.
//
// A button that is not interactable still covers what is beneath it: a press on it reaches no
// element behind, but goes on to an ancestor that takes presses (a scroll view still scrolls).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/PointerHandler.h"

namespace sf {

class Image;

class Button : public Component, public PointerHandler {
public:
    // Room for a station's listeners and their labels from the start, so that the first time
    // the player steps on it takes nothing from the heap either.
    Button() {
        listeners_.reserve(4);
        spareLabels_.resize(2);
        spareLabels_.reserve(4);
        for (std::string& l : spareLabels_) l.reserve(64);
    }
    bool interactable = true;
    EventList onClick;
    Ref<Image> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void describe(TypeBuilder<Button>& t);
    void onDeactivated();

    // Run-time click listeners; ids are never reused. Removing during a click takes effect at
    // once (a removed listener is not called later in that click); one added during a click
    // is first called on the next click.
    // `label` names the handler in the state dump ("MachineUpgradeUIOpener.BuyUpgradeSpeed").
    int addListener(std::function<void()> fn, std::string_view label = {});
    bool removeListener(int id);
    // Drops every listener added by code; the designer-wired onClick calls stay.
    void removeAllRuntimeListeners();
    size_t runtimeListenerCount() const;

    // Runs the click as if the player had tapped the button. False (and nothing runs) when it
    // is not interactable or not active.
    bool click();
    bool canClick() const { return interactable && isActiveAndEnabled(); }
    bool pressed() const { return pressed_ && over_; }
    // The listeners added by code, for the state dump: [{"id", "label"}].
    std::string dumpState() const override;
    // The multiplier for the current state.
    Color currentTint() const;
    // Sets the target graphic's tint (each layout).
    void updateTint();
    // Whether the target graphic shows the current tint already (or there is none).
    bool tintCurrent() const;

    // PointerHandler
    bool wantsPointer() const override { return canClick(); }
    bool claimsDrag() const override { return false; }
    void onPointerDown(const PointerEvent& e, Vec2 canvasPoint) override;
    void onDrag(const PointerEvent& e, Vec2 canvasPoint) override;
    void onPointerUp(const PointerEvent& e, Vec2 canvasPoint) override;
    void onPointerCancel(const PointerEvent& e) override;

private:
    struct Listener {
        int id;
        std::function<void()> fn;  // empty once removed during a click
        std::string label;
    };
    Image* target() const;
    void compactListeners();

    void keepLabel(Listener& l);

    std::vector<Listener> listeners_;
    // Labels of removed listeners, kept with their buffers for the next ones: a station adds
    // its listeners each time the player steps on it.
    std::vector<std::string> spareLabels_;
    int nextListenerId_ = 1;
    int invoking_ = 0;
    bool pressed_ = false;
    bool over_ = false;
    int pointerId_ = -1;
};

}  // namespace sf
