#pragma once
// The camera the world is drawn from. Its object's world position and rotation are the
// camera pose (it looks along the object's forward, +z, with the object's up); scale is
// ignored. The view is the runtime's Screen (1080 x 1920 pixels unless the window says
// otherwise). Screen points are pixels from the bottom-left corner.
#include "platform/math/Math.h"
#include "platform/scene/Runtime.h"

namespace sf {

class Runtime;

// A half line in world space; direction is unit length.
struct Ray {
    Vec3 origin;
    Vec3 direction;
    Vec3 at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees (clamped to 1..179 when used)
    float nearClip = 0.3f;   // world units, > 0
    float farClip = 1000;    // world units, > nearClip

    // The main camera of rt: the first active camera (in activation order) whose object is
    // tagged "MainCamera", else the first active camera; nullptr if there is none.
    static Camera* main(const Runtime& rt);
    // The same for Runtime::current().
    static Camera* main();

    // View matrix for OpenGL (camera space looks down -z) and the perspective projection.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    Mat4 projectionMatrix() const { return projectionMatrix(aspect()); }

    Vec2 screenSize() const;
    void setScreenSize(Vec2 pixels);  // sets the runtime's Screen
    float aspect() const;

    // World point -> (x, y) pixels from the bottom-left, z = distance in front of the camera
    // along its forward axis in world units. z <= 0 means the point is behind the camera;
    // x and y are then not meaningful.
    Vec3 worldToScreenPoint(Vec3 world) const;
    // (x, y) pixels and z = distance in front of the camera -> world point.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    // Ray from the near plane through the pixel.
    Ray screenPointToRay(Vec2 screen) const;

    void onActivated();
    void onDeactivated();
    ~Camera() override;

    static void describe(TypeBuilder<Camera>& t);

private:
    float clampedFov() const;
};

}  // namespace sf
