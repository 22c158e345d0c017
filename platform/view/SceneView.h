#pragma once
// Draws one frame of a runtime's scene with the renderer: the camera, every active and
// enabled MeshRenderer, particles, the interface (world-space canvases in the 3D view, then
// the screen overlays) and the on-screen joystick.
//
// The gathering half (camera(), collect()) needs no GL, so tests check what gets drawn
// without a window. draw() reuses its lists, so a steady-state frame allocates nothing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"

namespace sf {

class Runtime;
class MeshRenderer;
namespace render { class Renderer; }

struct MeshDraw {
    render::Primitive primitive = render::Primitive::Box;
    Mat4 model;
    Color color;
    std::string_view texture;  // the component's path; valid for this frame only
    Vec2 uvOffset;
    Vec2 uvScale{1, 1};
    bool castShadows = true;
    const MeshRenderer* source = nullptr;
};

// The on-screen joystick while a finger is down, in view pixels (origin top-left).
struct JoystickOverlay {
    bool visible = false;
    Vec2 base;
    Vec2 knob;
    float radius = 90;  // base circle; the knob is 0.45 of it
};

// Where world particles come from (the particle effect model plugs in here).
class ParticleProvider {
public:
    virtual ~ParticleProvider() = default;
    // Appends this frame's particles; `out` is reused between frames.
    virtual void collect(Runtime& rt, std::vector<render::Particle>& out) = 0;
};

// Draws the interface after the 3D view (the interface toolkit plugs in here).
class OverlayDrawer {
public:
    virtual ~OverlayDrawer() = default;
    virtual void draw(Runtime& rt, render::Renderer& renderer, Vec2 viewSize) = 0;
};

class SceneView {
public:
    // Texture paths of MeshRenderers and sprites are relative to contentDir.
    explicit SceneView(std::string contentDir = {});
    // Where a texture path is read from when the session has more than one folder (an overlay
    // searched before the content folder); replaces the plain join with contentDir.
    void setFileLookup(std::function<std::string(const std::string& path)> lookup) { lookup_ = std::move(lookup); }
    ~SceneView();
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    // Behind and above the shop looking down at about 55 degrees, fov 40.
    static render::Camera defaultCamera();
    // The first active "Camera" component's object pose and its fov / near / far fields
    // (read through its type description), else defaultCamera(). `found` tells which.
    static render::Camera camera(const Runtime& rt, bool* found = nullptr);

    // Fills meshes() with rt's active, enabled MeshRenderers.
    void collect(const Runtime& rt);
    const std::vector<MeshDraw>& meshes() const { return meshes_; }

    // One whole frame: renderer.begin() ... renderer.end().
    void draw(Runtime& rt, render::Renderer& renderer);

    void setParticleProvider(ParticleProvider* p) { particles_ = p; }
    void setOverlayDrawer(OverlayDrawer* d) { overlay_ = d; }
    void setJoystick(const JoystickOverlay& j) { joystick_ = j; }
    const JoystickOverlay& joystick() const { return joystick_; }
    // One line the player must see (a save that cannot be written), drawn on a dark band at
    // the top of the view over everything else; empty for none.
    void setNotice(std::string text) { notice_ = std::move(text); }

    render::DirectionalLight light;
    Color clearColor{0.78f, 0.84f, 0.90f};
    // The camera of the last draw().
    const render::Camera& lastCamera() const { return lastCamera_; }

    // The texture of a content-relative image path, loaded on first use (0 if it fails;
    // the failure is reported once).
    render::TextureId texture(render::Renderer& r, std::string_view path);

private:

    std::string contentDir_;
    std::function<std::string(const std::string&)> lookup_;
    std::vector<MeshDraw> meshes_;
    std::vector<render::Particle> particleBuffer_;
    std::map<std::string, render::TextureId, std::less<>> textures_;
    render::Renderer* texturesOf_ = nullptr;
    ParticleProvider* particles_ = nullptr;
    OverlayDrawer* overlay_ = nullptr;
    JoystickOverlay joystick_;
    std::string notice_;
    render::Camera lastCamera_;
};

}  // namespace sf
