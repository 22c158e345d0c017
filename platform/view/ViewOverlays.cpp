/*
 * Joins the player interface, effect particles, on-screen joystick and inspector to the windowed
 * frame. The constructor hands the view two helpers owned by Impl, one that paints the interface
 * and one that gathers particles, and the view reaches them through plain pointers. beforeDraw and
 * afterDraw go around the view's own drawing: the first passes on the size, the second times the
 * frame and draws the inspector.
 */
#include "platform/view/ViewOverlays.h"

#include <chrono>
#include <memory>

#include "platform/render/Renderer.h"
#include "platform/scene/Runtime.h"
#include "platform/view/Inspector.h"
#include "platform/view/SceneView.h"

#include "platform/effects/ParticleEffect.h"
#include "platform/input/Joystick.h"
#include "platform/ui/UiSystem.h"
#include "platform/view/UiRendererPainter.h"

namespace sf {

// The player interface between the 3D view and the joystick.
class UiOverlay final : public OverlayDrawer {
public:
    void draw(Runtime& rt, render::Renderer& r, Vec2 viewSize) override {
        UiSystem* ui = rt.system<UiSystem>();
        if (!ui || !textures) return;
        // The size is set only when it differs, so an unchanged view costs two compares.
        if (ui->screenSize().x != viewSize.x || ui->screenSize().y != viewSize.y) ui->setScreenSize(viewSize);
        UiRendererPainter painter(r, *textures);
        ui->paint(painter);
        // The painter's destructor would also do this; a second finish finds no open plane and
        // does nothing.
        painter.finish();
    }
    // Set by the ViewOverlays constructor; draw does nothing while it is null.
    SceneView* textures = nullptr;
};

// World particles of every active effect (screen-space effects belong to the interface).
class EffectParticles final : public ParticleProvider {
public:
    void collect(Runtime& rt, std::vector<render::Particle>& out) override {
        effects_.clear();
        // One pointer captured: std::function keeps it inline, so the walk allocates nothing.
        std::vector<ParticleEffect*>* found = &effects_;
        rt.forEachObject([found](SceneObject& o) {
            if (o.activeInHierarchy()) o.getComponents<ParticleEffect>(*found);
        });
        for (const ParticleEffect* e : effects_) {
            // The walk above tested only the object, so a disabled effect on an active object is
            // dropped here.
            if (!e->isActiveAndEnabled() || e->screenSpace) continue;
            for (const Particle& p : e->particles()) out.push_back({e->worldPosition(p), p.size, p.color});
        }
    }

private:
    // Scratch list for collect, a member so that its storage is reused from frame to frame. Its
    // pointers are meant for the current call only, since effects may be destroyed between frames.
    std::vector<ParticleEffect*> effects_;
};

// Lives on the heap behind impl_, so the addresses given to the view stay fixed for as long as the
// ViewOverlays exists.
struct ViewOverlays::Impl {
    EffectParticles particles;
    Inspector inspector;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    UiOverlay ui;
};

ViewOverlays::ViewOverlays(SceneView& view, Runtime& rt) : impl_(std::make_unique<Impl>()) {
    (void)rt;
    // The view does not own these helpers, so it must not draw with them once this object is
    // destroyed.
    view.setParticleProvider(&impl_->particles);
    impl_->ui.textures = &view;
    view.setOverlayDrawer(&impl_->ui);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ViewOverlays::~ViewOverlays() = default;

JoystickOverlay ViewOverlays::joystick(Runtime& rt, const JoystickOverlay& fallback, Vec2 viewSize) {
    if (Joystick* j = rt.findFirst<Joystick>(); j && j->isActiveAndEnabled()) {
        JoystickOverlay o;
        o.visible = j->pressed();
        // An active joystick that is not pressed hides the overlay instead of using the fallback,
        // so the window's finger tracking never shows beside it.
        if (!o.visible) return o;
        const Vec2 b = j->basePosition(), k = j->knobPosition();
        // The joystick's y runs up and the view's runs down: with a view 720 high, a base at y 100
        // is drawn at 620.
        o.base = {b.x, viewSize.y - b.y};
        o.knob = {k.x, viewSize.y - k.y};
        o.radius = j->radius * j->canvasScale;
        return o;
    }
    return fallback;
}

void ViewOverlays::windowEvent(const render::Event&) {}
void ViewOverlays::toggleInspector() { impl_->inspector.setVisible(!impl_->inspector.visible()); }
bool ViewOverlays::inspectorVisible() const { return impl_->inspector.visible(); }
bool ViewOverlays::wantsPointer() const { return impl_->inspector.wantsPointer(); }

void ViewOverlays::beforeDraw(render::Window&, render::Renderer& renderer, Runtime& rt) {
    if (UiSystem* ui = rt.system<UiSystem>()) {
        const Vec2 v = renderer.viewSize();
        // A view with no width is skipped, so the interface keeps its last usable size.
        if (v.x > 0 && (ui->screenSize().x != v.x || ui->screenSize().y != v.y)) ui->setScreenSize(v);
    }
}

void ViewOverlays::afterDraw(render::Window& window, render::Renderer& renderer, Runtime& rt) {
    // The time runs from one afterDraw to the next, so it covers the whole frame; the first is
    // counted from construction. The steady clock keeps it from going negative when the system
    // time is changed.
    const auto now = std::chrono::steady_clock::now();
    impl_->inspector.frameTime(std::chrono::duration<double>(now - impl_->last).count());
    impl_->last = now;
    impl_->inspector.draw(rt, window, renderer);
}

}  // namespace sf
