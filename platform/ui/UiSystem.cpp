#include "platform/ui/UiSystem.h"

#include "platform/ui/Button.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiDrawList.h"

namespace sf {

namespace {
PointerHandler* handlerOf(Component* c) { return c ? dynamic_cast<PointerHandler*>(c) : nullptr; }

bool takesPointer(Component* c) {
    PointerHandler* h = handlerOf(c);
    return h && !c->destroyPending() && c->isActiveAndEnabled() && h->wantsPointer();
}

// Stateless, so it stays valid whatever the order in which the runtime and this system go.
bool clickButton(SceneObject& obj) {
    if (!obj.activeInHierarchy()) return false;
    Button* b = obj.getComponent<Button>();
    return b && b->click();
}
}  // namespace

UiSystem::UiSystem(Runtime& rt) : rt_(rt) {
    rt_.input().clickHandler = &clickButton;
    // Through the runtime, which owns the input state: the system may go first.
    rt_.input().dispatchPointers = [&rt = rt_] {
        if (UiSystem* ui = rt.system<UiSystem>()) ui->dispatchPointerEvents();
    };
}

void UiSystem::setScreenSize(Vec2 pixels) {
    screen_ = {std::max(pixels.x, 1.f), std::max(pixels.y, 1.f)};
    rt_.input().screenSize = screen_;
}

// --- input ------------------------------------------------------------------------------------

void UiSystem::dispatchPointerEvents() {
    auto& events = rt_.input().pointerEvents;
    if (dispatched_ > events.size()) dispatched_ = 0;  // cleared by someone else
    while (dispatched_ < events.size()) {
        PointerEvent e = events[dispatched_++];  // a handler may queue more
        handlePointer(e);
    }
}

void UiSystem::handlePointer(const PointerEvent& e) {
    switch (e.phase) {
        case PointerPhase::Down: press(e); break;
        case PointerPhase::Drag: drag(e); break;
        case PointerPhase::Up: release(e); break;
    }
}

int UiSystem::captureIndex(int pointerId) const {
    for (size_t i = 0; i < captures_.size(); ++i)
        if (captures_[i].id == pointerId) return int(i);
    return -1;
}

Component* UiSystem::captureOf(int pointerId) const {
    int i = captureIndex(pointerId);
    return i < 0 ? nullptr : captures_[size_t(i)].handler.get();
}

Component* UiSystem::handlerFrom(int node) const {
    // The element hit, then its ancestors up to the canvas: the first handler that wants it.
    const auto& nodes = pass_.nodes();
    for (int n = node; n >= 0; n = nodes[size_t(n)].parent)
        for (Component* c : nodes[size_t(n)].object->components())
            if (takesPointer(c)) return c;
    return nullptr;
}

Component* UiSystem::dragClaimerAbove(const Component& handler) const {
    for (SceneObject* o = handler.object().parent(); o; o = o->parent()) {
        for (Component* c : o->components())
            if (takesPointer(c) && handlerOf(c)->claimsDrag()) return c;
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}

SceneObject* UiSystem::elementAt(Vec2 screenPoint) {
    pass_.run(rt_, screen_);
    int n = pass_.hitTest(screenPoint, screen_);
    return n < 0 ? nullptr : pass_.nodes()[size_t(n)].object;
}

Component* UiSystem::handlerAt(Vec2 screenPoint) {
    pass_.run(rt_, screen_);
    int n = pass_.hitTest(screenPoint, screen_);
    return n < 0 ? nullptr : handlerFrom(n);
}

void UiSystem::press(const PointerEvent& e) {
    // A second press of the same finger without a release: the old gesture is over.
    if (int old = captureIndex(e.id); old >= 0) {
        Component* c = captures_[size_t(old)].handler.get();
        captures_.erase(captures_.begin() + old);
        if (PointerHandler* h = handlerOf(c)) h->onPointerCancel(e);
    }
    // Handlers of earlier events may have changed the interface: lay out again.
    pass_.run(rt_, screen_);
    laidOutFrame_ = ~uint64_t(0);
    int n = pass_.hitTest(e.position, screen_);
    if (n < 0) return;
    Component* target = handlerFrom(n);
    if (!target) return;  // blocked by an element that takes no presses
    Canvas* canvas = pass_.canvases()[size_t(pass_.nodes()[size_t(n)].canvas)].canvas;
    Capture cap;
    cap.id = e.id;
    cap.handler = Ref<Component>(target);
    cap.canvas = Ref<Canvas>(canvas);
    cap.down = e;
    cap.downPoint = canvas->screenToCanvas(e.position, screen_);
    captures_.push_back(cap);
    handlerOf(target)->onPointerDown(e, cap.downPoint);
}

void UiSystem::drag(const PointerEvent& e) {
    int i = captureIndex(e.id);
    if (i < 0) return;
    Capture& cap = captures_[size_t(i)];
    Component* c = cap.handler.get();
    Canvas* canvas = cap.canvas.get();
    if (!c || !canvas || !c->isActiveAndEnabled()) {
        captures_.erase(captures_.begin() + i);
        if (PointerHandler* h = handlerOf(c)) h->onPointerCancel(e);
        return;
    }
    PointerHandler* h = handlerOf(c);
    Vec2 p = canvas->screenToCanvas(e.position, screen_);
    if (!cap.handOverTried && !h->claimsDrag() && (p - cap.downPoint).length() > dragThreshold_) {
        cap.handOverTried = true;
        if (Component* up = dragClaimerAbove(*c)) {
            cap.handler = Ref<Component>(up);
            PointerEvent down = cap.down;
            Vec2 downPoint = cap.downPoint;
            h->onPointerCancel(e);
            h = handlerOf(up);
            h->onPointerDown(down, downPoint);
        }
    }
    h->onDrag(e, p);
}

void UiSystem::release(const PointerEvent& e) {
    int i = captureIndex(e.id);
    if (i < 0) return;
    Capture cap = captures_[size_t(i)];
    captures_.erase(captures_.begin() + i);
    Component* c = cap.handler.get();
    Canvas* canvas = cap.canvas.get();
    PointerHandler* h = handlerOf(c);
    if (!h) return;
    if (!canvas || !c->isActiveAndEnabled()) {
        h->onPointerCancel(e);
        return;
    }
    h->onPointerUp(e, canvas->screenToCanvas(e.position, screen_));
}

// --- drawing ----------------------------------------------------------------------------------

const UiLayoutPass& UiSystem::layout() {
    pass_.run(rt_, screen_);
    laidOutFrame_ = rt_.frameCount();
    return pass_;
}

void UiSystem::collectDrawList(std::vector<UiDrawItem>& out, UiPainter* measure) {
    layout();
    buildDrawList(pass_, sprites_, measure, out);
}

void UiSystem::paint(UiPainter& painter) {
    collectDrawList(drawList_, &painter);
    for (const UiDrawItem& item : drawList_) {
        switch (item.kind) {
            case UiDrawKind::Canvas: painter.beginCanvas(item.canvas); break;
            case UiDrawKind::Quad: painter.quad(item.quad); break;
            case UiDrawKind::Text: painter.text(item.text); break;
        }
    }
}

// --- frame ------------------------------------------------------------------------------------

void UiSystem::navigation(float) { dispatchPointerEvents(); }

void UiSystem::endOfFrame() {
    // A renderer that painted this frame already laid everything out.
    if (laidOutFrame_ != rt_.frameCount()) layout();
    // The runtime clears the events right after the systems' end of frame.
    dispatched_ = 0;
}

}  // namespace sf
