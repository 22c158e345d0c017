/*
 * Keeps each runtime's list of active mesh renderers and answers where and with which texture
 * offset a mesh is drawn. Activation appends a renderer and stores its index; deactivation uses
 * that index to remove it without a search. The list holds plain pointers and owns nothing, so a
 * renderer must leave it before it dies.
 */
#include "platform/mesh/MeshRenderer.h"

#include <cmath>

#include "platform/scene/Runtime.h"

namespace sf {

namespace {
// The runtime's active renderers, in activation order.
struct ActiveRenderers {
    std::vector<MeshRenderer*> list;
};
std::vector<MeshRenderer*>& activeList(const Runtime& rt) { return rt.local<ActiveRenderers>().list; }
}  // namespace

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.drawOnly();
    t.field<&MeshRenderer::primitive>("primitive");
    t.field<&MeshRenderer::color>("color");
    t.field<&MeshRenderer::texture>("texture", contentFile());
    t.field<&MeshRenderer::uvOffset>("uvOffset");
    t.field<&MeshRenderer::uvScroll>("uvScroll");
    t.field<&MeshRenderer::uvScale>("uvScale");
    t.field<&MeshRenderer::castShadows>("castShadows");
    t.field<&MeshRenderer::offset>("offset");
    t.field<&MeshRenderer::size>("size");
}

// Removes a renderer destroyed while still listed; after a normal deactivation this does nothing.
MeshRenderer::~MeshRenderer() { onDeactivated(); }

void MeshRenderer::onActivated() {
    if (listed_ >= 0) return;
    auto& l = activeList(runtime());
    listed_ = int32_t(l.size());
    l.push_back(this);
}

void MeshRenderer::onDeactivated() {
    if (listed_ < 0) return;
    // Order matters little for drawing but keeping it makes runs reproducible, so shift.
    auto& l = activeList(runtime());
    l.erase(l.begin() + listed_);
    // Everything behind the gap moved down one place: removing index 1 of four renumbers the old 2
    // and 3 as 1 and 2.
    for (size_t i = size_t(listed_); i < l.size(); ++i) l[i]->listed_ = int32_t(i);
    listed_ = -1;
}

Mat4 MeshRenderer::modelMatrix() const {
    return object().localToWorld() * Mat4::trs(offset, Quat::identity(), size);
}

Vec2 MeshRenderer::uvAt(double seconds) const {
    // Subtracting the floor also wraps backward scrolling: -0.25 becomes 0.75. Working in double
    // keeps the fraction accurate after long play.
    auto wrap = [](double v) { return float(v - std::floor(v)); };
    return {wrap(double(uvOffset.x) + double(uvScroll.x) * seconds),
            wrap(double(uvOffset.y) + double(uvScroll.y) * seconds)};
}

const std::vector<MeshRenderer*>& MeshRenderer::activeRenderers(const Runtime& rt) { return activeList(rt); }

}  // namespace sf
