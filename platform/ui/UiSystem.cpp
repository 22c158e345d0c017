#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/VerticalLayout.h"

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
        const size_t i = dispatched_++;
        PointerEvent e = events[i];  // a handler may queue more
        handlePointer(e);
        if (e.phase == PointerPhase::Down && captureIndex(e.id) >= 0) events[i].takenByInterface = true;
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

void UiSystem::runPass() {
    bringUpToDate();
    pass_.run(rt_, screen_);
}

SceneObject* UiSystem::elementAt(Vec2 screenPoint) {
    runPass();
    int n = pass_.hitTest(screenPoint, screen_);
    return n < 0 ? nullptr : pass_.nodes()[size_t(n)].object;
}

Component* UiSystem::handlerAt(Vec2 screenPoint) {
    runPass();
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
    runPass();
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
    runPass();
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

namespace {
// Whether a layout pass over the root canvases would reach c's element and act on c in `role`:
// the element is under one of the canvases (its index returned) through objects none of which
// is being destroyed, and c is enabled there. -1 otherwise.
int passReaches(const Component& c, UiRole role, const std::vector<Canvas*>& roots) {
    if (c.destroyPending() || !c.enabled() || uiRoleOf(c.type()) != role) return -1;
    const SceneObject& obj = c.object();
    if (!obj.activeInHierarchy()) return -1;
    bool pending;
    Canvas* root = rootCanvasOf(obj, pending);
    if (!root || pending) return -1;
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i] == root) return int(i);
    return -1;
}

size_t componentIndex(const Component& c) {
    const auto& list = c.object().components();
    return size_t(std::find(list.begin(), list.end(), &c) - list.begin());
}
}  // namespace

void UiSystem::bringUpToDate() {
    if (!stale_) return;
    // Cleared first: a lookup during a refresh (a scroll view measuring its viewport) finds
    // the interface up to date and starts no other. A list whose rows are lists reads their
    // heights before they take their own rows' new ones, so the refresh goes on until one
    // finds every list and scroll view where it would put them; the fills and tints it sets
    // never depend on the rows.
    stale_ = false;
    for (int i = 0; i < kMostRefreshes && refreshElements(); ++i) {
    }
}

bool UiSystem::refreshElements() {
    // Nothing is under a canvas: a pass would reach nothing.
    if (Canvas::activeCanvases(rt_).empty()) return false;
    // An element whose every write would leave what it holds is skipped before anything is
    // asked about where it sits: on a frame where nothing in the interface moved, the refresh
    // only reads each element's own few values. Skipping it is exact, since the write would
    // have changed nothing.
    rootsFound_ = false;
    candidates_.clear();
    rt_.activeComponentsOf<VerticalLayout>(candidates_);
    const size_t layouts = candidates_.size();
    rt_.activeComponentsOf<ScrollView>(candidates_);
    // The layouts are checked first, so a scroll view need not check its content's again.
    bool arrangedAll = true;
    for (size_t i = 0; i < candidates_.size() && arrangedAll; ++i)
        arrangedAll = i < layouts ? static_cast<VerticalLayout*>(candidates_[i])->arranged()
                                  : static_cast<ScrollView*>(candidates_[i])->positioned(true);
    // When all of them stand where they would be put, arranging them in the pass's order
    // changes nothing either: each would see what is there now.
    if (!arrangedAll) arrangeInPassOrder(layouts);
    candidates_.clear();
    rt_.activeComponentsOf<Slider>(candidates_);
    for (Component* c : candidates_) {
        auto* slider = static_cast<Slider*>(c);
        if (!slider->visualsCurrent() && reachedByPass(*c, UiRole::Slider)) slider->updateVisuals();
    }
    candidates_.clear();
    rt_.activeComponentsOf<Button>(candidates_);
    for (Component* c : candidates_) {
        auto* button = static_cast<Button*>(c);
        if (!button->tintCurrent() && reachedByPass(*c, UiRole::Button)) button->updateTint();
    }
    return !arrangedAll;
}

void UiSystem::findRoots() {
    if (rootsFound_) return;
    rootCanvasesInDrawingOrder(rt_, rootCanvases_);
    rootsFound_ = true;
}

bool UiSystem::reachedByPass(const Component& c, UiRole role) {
    findRoots();
    return passReaches(c, role, rootCanvases_) >= 0;
}

void UiSystem::arrangeInPassOrder(size_t layouts) {
    // Vertical layouts and scroll views size and move what lies below them and read what
    // lies below, so they go in the pass's order: by canvas, then the scene order of their
    // elements, then their order on the element.
    findRoots();
    arranged_.clear();
    for (size_t i = 0; i < candidates_.size(); ++i) {
        Component* c = candidates_[i];
        const UiRole role = i < layouts ? UiRole::Layout : UiRole::Scroll;
        if (int canvas = passReaches(*c, role, rootCanvases_); canvas >= 0) arranged_.push_back({canvas, c});
    }
    if (arranged_.size() > 1)
        std::sort(arranged_.begin(), arranged_.end(), [this](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            const SceneObject& oa = a.second->object();
            const SceneObject& ob = b.second->object();
            if (&oa != &ob) return rt_.inSceneOrder(oa, ob);
            return componentIndex(*a.second) < componentIndex(*b.second);
        });
    // A scroll view arranges the rows of its content before it measures them; when that
    // content's own layout comes next, nothing has run in between, and arranging it again
    // would write the same values.
    const VerticalLayout* justArranged = nullptr;
    for (auto& [canvas, c] : arranged_) {
        if (uiRoleOf(c->type()) == UiRole::Layout) {
            auto* layout = static_cast<VerticalLayout*>(c);
            if (layout != justArranged) layout->arrange();
            justArranged = nullptr;
        } else {
            justArranged = static_cast<ScrollView*>(c)->applyPosition();
        }
    }
}

void UiSystem::endOfFrame() {
    // A renderer that painted this frame already laid everything out; a frame that drew
    // nothing owes a refresh, run when something reads the interface.
    if (laidOutFrame_ != rt_.frameCount()) stale_ = true;
    // The runtime clears the events right after the systems' end of frame.
    dispatched_ = 0;
}

}  // namespace sf
