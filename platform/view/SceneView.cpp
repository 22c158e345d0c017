/*
 * Turns a runtime's scene into one rendered frame. draw() picks the camera, refills the mesh list
 * and submits it between begin() and end(), then adds particles, the interface, the joystick and
 * the notice in that order, so the notice is submitted last. Camera settings are looked up by
 * field name through the type description, which spares this code a concrete camera class. Image
 * paths become texture ids through a cache that serves one renderer at a time.
 */
#include "platform/view/SceneView.h"

#include <cstdio>
#include <initializer_list>

#include "platform/render/Renderer.h"
#include "platform/scene/Runtime.h"
#include "platform/mesh/MeshRenderer.h"

namespace sf {

namespace {

// A float field of a described component, tried under each of the given names.
bool readFloat(Component& c, std::initializer_list<const char*> names, float& out) {
    // The first name that exists with the Float kind wins; a field of another kind is passed over,
    // since the cast below would misread it.
    for (const char* n : names)
        if (const FieldInfo* f = c.type().field(n); f && f->type->kind == FieldKind::Float) {
            out = *static_cast<float*>(f->access(&c));
            return true;
        }
    // `out` is untouched here, so camera() keeps the render::Camera default for a field the
    // component lacks.
    return false;
}

}  // namespace

SceneView::SceneView(std::string contentDir) : contentDir_(std::move(contentDir)) {
    meshes_.reserve(256);
    particleBuffer_.reserve(512);
}

SceneView::~SceneView() = default;

render::Camera SceneView::defaultCamera() {
    render::Camera cam;
    cam.rotation = Quat::euler({55, 0, 0});
    cam.fovY = 40;
    cam.nearPlane = 0.3f;
    cam.farPlane = 200;
    const Vec3 target{0, 0, 2};
    // Backs away 24 units along the view direction, which keeps the target in the centre: at 55
    // degrees that is about 19.7 units up and 13.8 back.
    cam.position = target - (cam.rotation * Vec3::forward()) * 24.f;
    return cam;
}

render::Camera SceneView::camera(const Runtime& rt, bool* found) {
    if (found) *found = false;
    const TypeInfo* camType = TypeRegistry::get().findComponent("Camera");
    Component* c = camType ? rt.findFirst(*camType) : nullptr;
    // No second camera is tried when the one found is inactive or disabled.
    if (!c || !c->isActiveAndEnabled()) return defaultCamera();
    render::Camera cam;
    cam.position = c->object().position();
    cam.rotation = c->object().rotation();
    readFloat(*c, {"fov", "fieldOfView", "fovY"}, cam.fovY);
    readFloat(*c, {"near", "nearClip", "nearPlane"}, cam.nearPlane);
    readFloat(*c, {"far", "farClip", "farPlane"}, cam.farPlane);
    float ortho = 0;
    bool orthographic = false;
    for (const char* n : {"orthographic", "ortho"})
        if (const FieldInfo* f = c->type().field(n); f && f->type->kind == FieldKind::Bool)
            orthographic = *static_cast<bool*>(f->access(c));
    if (orthographic && readFloat(*c, {"orthographicSize", "orthoSize"}, ortho)) cam.orthoHalfHeight = ortho;
    if (found) *found = true;
    return cam;
}

void SceneView::collect(const Runtime& rt) {
    meshes_.clear();
    // Read once, so the texture offsets of all meshes belong to the same moment.
    const double t = rt.time();
    for (const MeshRenderer* m : MeshRenderer::activeRenderers(rt)) {
        const SceneObject& o = m->object();
        if (!o.activeInHierarchy() || m->destroyPending() || o.destroyPending()) continue;
        MeshDraw d;
        d.primitive = render::Primitive(m->primitive);
        d.model = m->modelMatrix();
        d.color = m->color;
        d.texture = m->texture;
        d.uvOffset = m->uvAt(t);
        d.uvScale = m->uvScale;
        d.castShadows = m->castShadows;
        d.source = m;
        meshes_.push_back(d);
    }
}

render::TextureId SceneView::texture(render::Renderer& r, std::string_view path) {
    if (path.empty()) return 0;
    // Ids belong to the renderer that loaded them, so a different one starts with an empty cache
    // and also retries failed paths.
    if (texturesOf_ != &r) {
        textures_.clear();
        texturesOf_ = &r;
    }
    // The map's transparent comparison accepts the string_view directly, so a hit builds no
    // string.
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    std::string file = lookup_                ? lookup_(std::string(path))
                       : contentDir_.empty() ? std::string(path)
                                             : contentDir_ + "/" + std::string(path);
    render::TextureId id = r.loadTexture(file);
    if (!id) std::fprintf(stderr, "cannot load the texture %s\n", file.c_str());
    textures_.emplace(std::string(path), id);  // a failure is remembered too: one message
    return id;
}

void SceneView::draw(Runtime& rt, render::Renderer& r) {
    lastCamera_ = camera(rt);
    collect(rt);
    r.begin(lastCamera_, clearColor, light);
    // Textures load on first use inside this loop, so the first frame showing a new image bears
    // the cost.
    for (const MeshDraw& d : meshes_)
        r.drawMesh(d.primitive, d.model, d.color, texture(r, d.texture), d.uvOffset, d.uvScale, d.castShadows);
    if (particles_) {
        particleBuffer_.clear();
        particles_->collect(rt, particleBuffer_);
        if (!particleBuffer_.empty()) r.drawParticles(particleBuffer_);
    }
    const Vec2 view = r.viewSize();
    if (overlay_) overlay_->draw(rt, r, view);
    if (joystick_.visible) {
        const float R = joystick_.radius;
        // Radius 90 gives a knob radius of 40.5. Both shapes are squares whose corner radius is
        // half their side, which makes them circles.
        const float k = R * 0.45f;
        r.drawRoundedRect({joystick_.base.x - R, joystick_.base.y - R, 2 * R, 2 * R}, R, {0.1f, 0.1f, 0.12f, 0.28f});
        r.drawRoundedRect({joystick_.knob.x - k, joystick_.knob.y - k, 2 * k, 2 * k}, k, {1, 1, 1, 0.55f});
    }
    if (!notice_.empty()) {
        // A view 1080 wide gives 28.08 px text on a band about 61.8 high; below roughly 538 the 14
        // px minimum applies.
        const float px = std::max(14.f, 0.026f * view.x);
        r.drawQuad({0, 0, view.x, 2.2f * px}, {0.55f, 0.08f, 0.06f, 0.9f});
        r.drawText(notice_, {0.5f * view.x, 0.6f * px}, px, {1, 1, 1, 1}, render::TextAlign{render::HAlign::Center});
    }
    r.end();
}

}  // namespace sf
