/*
 * Turns pointer events into clicks and tints, and stores the listeners added by code. A press
 * records the pointer id, drags with that id refresh whether the pointer is over the button, and a
 * release over it goes on to click(). click() walks the listeners by index, so removals made
 * meanwhile just empty an entry's function, and the outermost click erases the emptied entries at
 * its end. Label strings of dropped entries go to a spare list that addListener draws from.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/scene/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace sf {

void Button::describe(TypeBuilder<Button>& t) {
    t.field<&Button::interactable>("interactable");
    t.field<&Button::onClick>("onClick");
    t.field<&Button::targetGraphic>("targetGraphic");
    t.field<&Button::normalColor>("normalColor");
    t.field<&Button::pressedColor>("pressedColor");
    t.field<&Button::disabledColor>("disabledColor");
}

void Button::onDeactivated() {
    pressed_ = over_ = false;
    pointerId_ = -1;
    // White leaves the image's own colour unchanged, so no pressed or disabled shade stays behind.
    if (Image* img = target()) img->setTint({1, 1, 1, 1});
}

int Button::addListener(std::function<void()> fn, std::string_view label) {
    int id = nextListenerId_++;
    std::string text;
    if (!spareLabels_.empty()) {
        text = std::move(spareLabels_.back());
        spareLabels_.pop_back();
    }
    // assign copies into the recycled buffer, which allocates only when the label exceeds its
    // capacity.
    text.assign(label);
    listeners_.push_back({id, std::move(fn), std::move(text)});
    return id;
}

void Button::keepLabel(Listener& l) {
    // The label is moved out, so callers must drop the entry afterwards.
    if (l.label.capacity() > 15) spareLabels_.push_back(std::move(l.label));
}

std::string Button::dumpState() const {
    std::string out = "{\"listeners\": [";
    bool first = true;
    for (const Listener& l : listeners_) {
        // Entries emptied during a click stay in the vector until it ends, so they are skipped
        // here.
        if (!l.fn) continue;
        out += first ? "" : ", ";
        first = false;
        out += "{\"id\": " + std::to_string(l.id) + ", \"label\": " + valueToJson(Value(l.label)) + "}";
    }
    return out + "]}";
}

bool Button::removeListener(int id) {
    for (size_t i = 0; i < listeners_.size(); ++i) {
        // An emptied entry counts as gone: removing the same id twice during one click returns
        // false the second time.
        if (listeners_[i].id != id || !listeners_[i].fn) continue;
        if (invoking_) {
            // Erasing here would shift the entries click() is walking: with three listeners, the
            // first removing itself would make index 1 skip the second and index 2 run past the
            // end.
            listeners_[i].fn = nullptr;
        } else {
            keepLabel(listeners_[i]);
            listeners_.erase(listeners_.begin() + ptrdiff_t(i));
        }
        return true;
    }
    return false;
}

void Button::removeAllRuntimeListeners() {
    if (invoking_) {
        for (Listener& l : listeners_) l.fn = nullptr;
    } else {
        for (Listener& l : listeners_) keepLabel(l);
        listeners_.clear();
    }
}

size_t Button::runtimeListenerCount() const {
    return size_t(std::count_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return bool(l.fn); }));
}

void Button::compactListeners() {
    // Labels are rescued first, because remove_if moves later entries over the emptied ones.
    for (Listener& l : listeners_)
        if (!l.fn) keepLabel(l);
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return !l.fn; }),
                     listeners_.end());
}

bool Button::click() {
    if (!canClick()) return false;
    Runtime& rt = runtime();
    if (rt.trace().enabled()) rt.trace().record("click", {{"button", object().path()}});
    if (const UiSystem* ui = rt.system<UiSystem>()) ui->notifyClick(*this);
    // Handlers may destroy this button, so self is checked after each of them before a member is
    // touched again.
    Ref<Button> self(this);
    onClick.invoke();
    if (!self.get()) return true;
    // Listeners run from copies: a listener may add listeners (moving the vector) or remove
    // itself while it runs.
    ++invoking_;
    // The count is fixed up front, so listeners appended during the loop wait for the next click.
    size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!listeners_[i].fn) continue;
        std::function<void()> fn = listeners_[i].fn;
        fn();
        if (!self.get()) return true;  // destroyed by its own listener: stop here
    }
    // A listener may call click() again, taking the count to 2; the inner call leaves it at 1 and
    // must not compact while the outer loop still uses its indexes.
    if (--invoking_ == 0) compactListeners();
    return true;
}

Image* Button::target() const {
    if (Image* img = targetGraphic.get()) return img;
    return getComponent<Image>();
}

Color Button::currentTint() const {
    if (!interactable) return disabledColor;
    return pressed() ? pressedColor : normalColor;
}

void Button::updateTint() {
    if (Image* img = target()) img->setTint(currentTint());
}

bool Button::tintCurrent() const {
    const Image* img = target();
    return !img || sameBits(img->tint(), currentTint());
}

void Button::onPointerDown(const PointerEvent& e, Vec2) {
    pressed_ = true;
    over_ = true;
    pointerId_ = e.id;
    updateTint();
}

void Button::onDrag(const PointerEvent& e, Vec2 canvasPoint) {
    if (!pressed_ || e.id != pointerId_) return;
    CanvasRect r;
    // A failed rect lookup counts as being off the button.
    over_ = canvasRectOf(object(), r) && r.contains(canvasPoint);
    updateTint();
}

void Button::onPointerUp(const PointerEvent& e, Vec2 canvasPoint) {
    if (!pressed_ || e.id != pointerId_) return;
    // The release point decides the click, not the last drag position.
    onDrag(e, canvasPoint);
    bool clickIt = over_;
    pressed_ = over_ = false;
    pointerId_ = -1;
    updateTint();
    // The click comes last, with the press state already cleared, since a listener may destroy the
    // button.
    if (clickIt) click();
}

void Button::onPointerCancel(const PointerEvent&) {
    pressed_ = over_ = false;
    pointerId_ = -1;
    updateTint();
}

}  // namespace sf
