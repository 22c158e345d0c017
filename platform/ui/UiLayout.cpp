/*
 * Works out where interface elements lie, in two ways. A layout pass walks each root canvas's tree
 * depth first, lets layouts, sliders, scroll views and buttons update what they control, and
 * records a node per object with its placement, clip and hit flag; hitTest then searches those
 * records from the top down. The placement queries instead climb from one object to its root
 * canvas and work back down, after bringing a stale interface up to date. Layout rects leave scale
 * out, while drawn rects include it.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include "platform/effects/ParticleEffect.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIParticle.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VerticalLayout.h"

namespace sf {

// Climbs to the top without stopping at the first canvas, so the outermost active one wins. The
// flag covers obj and the objects between it and the canvas, but not the canvas's own object,
// which joins pending only after the flag is taken.
Canvas* rootCanvasOf(const SceneObject& obj, bool& destroyPendingBelow) {
    Canvas* root = nullptr;
    bool pending = false;
    destroyPendingBelow = false;
    for (const SceneObject* o = &obj; o; o = o->parent()) {
        for (Component* c : o->components())
            if (detail::isKind<Canvas>(*c) && !c->destroyPending() && c->isActiveAndEnabled()) {
                root = static_cast<Canvas*>(c);
                destroyPendingBelow = pending;
                break;
            }
        pending = pending || o->destroyPending();
    }
    return root;
}

Canvas* rootCanvasOf(const SceneObject& obj) {
    bool pending;
    return rootCanvasOf(obj, pending);
}

Vec2 uiScreenSize(Runtime& rt) {
    UiSystem* ui = rt.system<UiSystem>();
    return ui ? ui->screenSize() : kDefaultScreenSize;
}

void bringInterfaceUpToDate(Runtime& rt) {
    if (UiSystem* ui = rt.system<UiSystem>(); ui && ui->stale()) ui->bringUpToDate();
}

UiPlacement canvasPlacement(Canvas& canvas, Vec2 screen) {
    UiPlacement p;
    p.canvas = &canvas;
    p.layoutRect = canvas.rect(screen);
    p.drawnRect = p.layoutRect;
    return p;
}

// The layout rect comes from the parent's layout rect, while scales gather separately in
// localFrame, which is applied once at the end to get the drawn rect. An object without a
// RectTransform takes its parent's rect shifted by its local position, with the pivot in the
// middle.
UiPlacement childPlacement(const UiPlacement& parent, const SceneObject& child) {
    UiPlacement p;
    p.canvas = parent.canvas;
    p.parentFrame = parent.localFrame;
    Vec2 pivot{0.5f, 0.5f};
    if (const RectTransform* rt = child.getComponent<RectTransform>()) {
        p.layoutRect = rt->rectIn(parent.layoutRect);
        pivot = rt->pivot;
    } else {
        Vec3 l = child.localPosition();
        p.layoutRect = {parent.layoutRect.min + Vec2{l.x, l.y}, parent.layoutRect.max + Vec2{l.x, l.y}};
    }
    // Own scale s about the pivot point q: p -> s * p + q * (1 - s), then the parent's frame.
    Vec2 q = p.layoutRect.min + Vec2{p.layoutRect.width() * pivot.x, p.layoutRect.height() * pivot.y};
    Vec3 s3 = child.localScale();
    Vec2 s{s3.x, s3.y};
    const UiFrame& f = parent.localFrame;
    p.localFrame.scale = {f.scale.x * s.x, f.scale.y * s.y};
    // The pivot point stays put under the object's own scale. With an unscaled, unshifted parent,
    // q.x = 100 and s.x = 0.5, the offset is 50: x = 100 stays at 100 and x = 120 moves to 110.
    p.localFrame.offset = {f.scale.x * q.x * (1 - s.x) + f.offset.x, f.scale.y * q.y * (1 - s.y) + f.offset.y};
    p.drawnRect = p.localFrame.apply(p.layoutRect);
    return p;
}

namespace {
// Recurses up to the root first and places on the way back, since each placement needs its
// parent's. False when the climb ends without meeting the root; out is then untouched.
bool placeUnder(const SceneObject& obj, Canvas& root, Vec2 screen, UiPlacement& out) {
    if (&obj == &root.object()) {
        out = canvasPlacement(root, screen);
        return true;
    }
    UiPlacement parent;
    if (!obj.parent() || !placeUnder(*obj.parent(), root, screen, parent)) return false;
    out = childPlacement(parent, obj);
    return true;
}
}  // namespace

bool placeElement(const SceneObject& obj, Vec2 screen, UiPlacement& out) {
    // A placement reads what the refresh writes (rows, scroll positions, fills).
    bringInterfaceUpToDate(obj.runtime());
    Canvas* root = rootCanvasOf(obj);
    return root && placeUnder(obj, *root, screen, out);
}

bool placeElement(const SceneObject& obj, UiPlacement& out) {
    return placeElement(obj, uiScreenSize(obj.runtime()), out);
}

namespace {
// A child's layout rect from its parent's, as childPlacement works it out.
CanvasRect childLayoutRect(const CanvasRect& parent, const SceneObject& child) {
    if (const RectTransform* rt = child.getComponent<RectTransform>()) return rt->rectIn(parent);
    Vec3 l = child.localPosition();
    return {parent.min + Vec2{l.x, l.y}, parent.max + Vec2{l.x, l.y}};
}
}  // namespace

bool layoutRectOf(const SceneObject& obj, Vec2 screen, CanvasRect& out) {
    bringInterfaceUpToDate(obj.runtime());
    Canvas* root = rootCanvasOf(obj);
    if (!root) return false;
    // The chain from the canvas's object down to obj; a deeper one takes the full placement.
    constexpr int kDepth = 32;
    const SceneObject* chain[kDepth];
    int n = 0;
    for (const SceneObject* o = &obj; o != &root->object(); o = o->parent()) {
        if (!o) return false;
        // Up to 32 objects below the canvas fit. Meeting one more starts over with the recursive
        // way, which gives the same layout rect.
        if (n == kDepth) {
            UiPlacement p;
            if (!placeUnder(obj, *root, screen, p)) return false;
            out = p.layoutRect;
            return true;
        }
        // Filled from obj upwards and read back from the end, so the rects are worked out from the
        // canvas down.
        chain[n++] = o;
    }
    CanvasRect r = root->rect(screen);
    while (n > 0) r = childLayoutRect(r, *chain[--n]);
    out = r;
    return true;
}

bool canvasRectOf(const SceneObject& obj, CanvasRect& out) {
    UiPlacement p;
    if (!placeElement(obj, p)) return false;
    // The drawn rect, with the scales of the object and its ancestors, unlike the result of
    // layoutRectOf.
    out = p.drawnRect;
    return true;
}

// --- layout pass ----------------------------------------------------------------------------

void rootCanvasesInDrawingOrder(Runtime& rt, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Canvas::activeCanvases(rt)) {
        if (c->destroyPending()) continue;
        // Its objects are reached through the outer canvas's tree; listing it here too would visit
        // them twice.
        if (c->object().parent() && rootCanvasOf(*c->object().parent())) continue;  // nested: an element
        out.push_back(c);
    }
    // Insertion sort: stable, allocation-free, and there are few canvases.
    auto before = [](const Canvas* a, const Canvas* b) {
        bool aw = a->worldSpace(), bw = b->worldSpace();
        // World-space canvases sort first, which puts screen canvases over them. Within each group
        // a higher sortOrder comes later, and ties keep the order of activeCanvases.
        if (aw != bw) return aw;
        return a->sortOrder < b->sortOrder;
    };
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

namespace {
UiRole findRole(const TypeInfo& t) {
    static const TypeInfo& rectType = typeOf<RectTransform>();
    static const TypeInfo& imageType = typeOf<Image>();
    static const TypeInfo& labelType = typeOf<TextLabel>();
    static const TypeInfo& layoutType = typeOf<VerticalLayout>();
    static const TypeInfo& sliderType = typeOf<Slider>();
    static const TypeInfo& scrollType = typeOf<ScrollView>();
    static const TypeInfo& buttonType = typeOf<Button>();
    static const TypeInfo& effectType = typeOf<ParticleEffect>();
    static const TypeInfo& uiParticleType = typeOf<UIParticle>();
    // A component gets one role, so the first match in this order decides for a type that fits
    // several.
    if (t.isA(rectType)) return UiRole::Rect;
    if (t.isA(imageType)) return UiRole::Image;
    if (t.isA(labelType)) return UiRole::Label;
    if (t.isA(layoutType)) return UiRole::Layout;
    if (t.isA(sliderType)) return UiRole::Slider;
    if (t.isA(scrollType)) return UiRole::Scroll;
    if (t.isA(buttonType)) return UiRole::Button;
    if (t.isA(uiParticleType)) return UiRole::ParticleHost;
    if (t.isA(effectType)) return UiRole::Effect;
    return UiRole::None;
}
}  // namespace

UiRole uiRoleOf(const TypeInfo& t) {
    // A type's bases never change, so its role is worked out once: the pass and the headless
    // refresh ask it of every component they meet, every frame.
    static std::vector<signed char> known;  // by type id: role + 1, 0 not asked yet
    if (t.id < known.size() && known[t.id]) return UiRole(known[t.id] - 1);
    // Ids past the end grow the table, and the zeros filled in mean not asked yet. The table is
    // shared between calls without a lock, so calls must not overlap on different threads.
    if (t.id >= known.size()) known.resize(t.id + 1, 0);
    const UiRole role = findRole(t);
    known[t.id] = static_cast<signed char>(int(role) + 1);
    return role;
}

// Rebuilds everything from scratch. The entries and nodes hold plain pointers into the scene, so
// the results hold only as long as those objects and components live.
void UiLayoutPass::run(Runtime& rt, Vec2 screen) {
    canvases_.clear();
    nodes_.clear();
    viewports_.clear();
    particleHost_ = nullptr;
    rootCanvasesInDrawingOrder(rt, roots_);
    for (Canvas* c : roots_) {
        UiCanvasEntry e;
        e.canvas = c;
        e.rect = c->rect(screen);
        e.scaleFactor = c->scaleFactor(screen);
        canvases_.push_back(e);
    }

    for (size_t i = 0; i < canvases_.size(); ++i) {
        // The trees are visited one after another, so each canvas owns the unbroken node range
        // from firstNode up to, but not including, endNode.
        canvases_[i].firstNode = int(nodes_.size());
        UiPlacement root = canvasPlacement(*canvases_[i].canvas, screen);
        visit(canvases_[i].canvas->object(), -1, int(i), root, false, {});
        canvases_[i].endNode = int(nodes_.size());
    }
}

// Records obj before its children, so nodes_ is in drawing order and a parent's index is lower
// than its children's. The steps depend on each other: components run first, the element is then
// placed with what they changed, and the children are visited with the resulting placement and
// clip.
void UiLayoutPass::visit(SceneObject& obj, int parent, int canvasIndex, const UiPlacement& parentPlace, bool clipped,
                         const CanvasRect& clip) {
    const UIParticle* outerHost = particleHost_;

    UiNode node;
    node.object = &obj;
    node.canvas = canvasIndex;
    node.parent = parent;
    node.clipped = clipped;
    node.clip = clip;
    bool clipsChildren = false;
    // Components first: a vertical layout may resize this element, and sliders, scroll views
    // and buttons move or tint what lies below.
    for (Component* c : obj.components()) {
        if (c->destroyPending()) continue;
        const UiRole role = uiRoleOf(c->type());
        if (role == UiRole::Rect) {
            clipsChildren |= static_cast<RectTransform*>(c)->clipChildren;
            continue;
        }
        // Stands after the Rect case, so clipChildren counts even on a disabled RectTransform.
        if (!c->enabled()) continue;
        switch (role) {
            case UiRole::Image: {
                auto* img = static_cast<Image*>(c);
                // The first enabled image is the one drawn, yet a raycastTarget on a later one
                // still makes the node a hit target; labels work the same way.
                if (!node.image) node.image = img;
                node.hitTarget |= img->raycastTarget;
                break;
            }
            case UiRole::Label: {
                auto* label = static_cast<TextLabel*>(c);
                if (!node.label) node.label = label;
                node.hitTarget |= label->raycastTarget;
                break;
            }
            case UiRole::Layout: static_cast<VerticalLayout*>(c)->arrange(); break;
            case UiRole::Slider: static_cast<Slider*>(c)->updateVisuals(); break;
            case UiRole::Scroll: {
                auto* sv = static_cast<ScrollView*>(c);
                sv->applyPosition();
                // The viewport is this object or one below it. Noting it now, before the search
                // after this loop and before the children are visited, lets it clip when its turn
                // comes.
                if (SceneObject* view = sv->viewportObject()) viewports_.push_back(view);
                break;
            }
            case UiRole::Button: static_cast<Button*>(c)->updateTint(); break;
            // Holds for this object's subtree, where an inner host replaces an outer one. The end
            // of visit puts the outer host back, so siblings are not affected.
            case UiRole::ParticleHost: particleHost_ = static_cast<UIParticle*>(c); break;
            case UiRole::Effect: {
                auto* fx = static_cast<ParticleEffect*>(c);
                if (!node.effect && fx->screenSpace) node.effect = fx;
                break;
            }
            case UiRole::Rect:
            case UiRole::None: break;
        }
        // Outside the switch, so a component without a role can take presses too.
        if (detail::isKind<PointerHandler>(*c)) node.hitTarget = true;
    }
    if (std::find(viewports_.begin(), viewports_.end(), &obj) != viewports_.end()) clipsChildren = true;

    // A canvas's own object has no parent node; parentPlace is already its placement.
    node.place = parent < 0 ? parentPlace : childPlacement(parentPlace, obj);
    if (node.effect) {
        // Read after the component loop, so a host on the same object counts whether it comes
        // before or after the effect.
        node.particleHost = particleHost_;
        Vec2 pivot{0.5f, 0.5f};
        if (const RectTransform* r = obj.getComponent<RectTransform>()) pivot = r->pivot;
        const CanvasRect& lr = node.place.layoutRect;
        // An object's own scale leaves its pivot point in place, so the parent's frame is enough
        // here.
        node.origin = node.place.parentFrame.apply(lr.min + Vec2{lr.width() * pivot.x, lr.height() * pivot.y});
    }
    int index = int(nodes_.size());
    nodes_.push_back(node);

    bool childClipped = clipped;
    CanvasRect childClip = clip;
    if (clipsChildren) {
        // Clips only narrow on the way down: inside nested viewports just the overlap shows. The
        // element itself keeps the clip it was given, as its own rect cuts only what lies below
        // it.
        childClip = clipped ? clip.intersect(node.place.drawnRect) : node.place.drawnRect;
        childClipped = true;
    }
    // nodes_ grows below: pass a copy of this node's placement.
    UiPlacement place = node.place;
    for (SceneObject* child : obj.children()) {
        if (!child->activeInHierarchy() || child->destroyPending()) continue;
        visit(*child, index, canvasIndex, place, childClipped, childClip);
    }
    particleHost_ = outerHost;
}

// Searches canvases and nodes backwards, so the first match is the one drawn on top. Gives an
// index into the nodes, or -1 when nothing is hit; world-space canvases are skipped.
int UiLayoutPass::hitTest(Vec2 screenPoint, Vec2 screen) const {
    for (size_t ci = canvases_.size(); ci-- > 0;) {
        const UiCanvasEntry& e = canvases_[ci];
        if (e.canvas->worldSpace()) continue;
        Vec2 p = e.canvas->screenToCanvas(screenPoint, screen);
        for (int n = e.endNode; n-- > e.firstNode;) {
            const UiNode& node = nodes_[size_t(n)];
            if (!node.hitTarget || node.place.drawnRect.empty() || !node.place.drawnRect.contains(p)) continue;
            // A row scrolled out of its viewport still has a drawn rect there, but must not take
            // presses outside the clip.
            if (node.clipped && !node.clip.contains(p)) continue;
            return n;
        }
    }
    return -1;
}

}  // namespace sf
