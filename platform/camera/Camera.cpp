/*
 * Registers active cameras per runtime, picks the main one and converts between world space and
 * screen pixels. The pose is read from the owning object and the pixel size from the runtime's
 * Screen on each call, so nothing here can go stale. The two point conversions undo each other
 * only while they use the same field of view and aspect ratio.
 */
#include "platform/camera/Camera.h"

#include "platform/camera/Screen.h"
#include "platform/camera/detail/ActiveList.h"
#include "platform/scene/Runtime.h"

namespace sf {

namespace {
using Cameras = detail::ActiveList<Camera>;
}

Camera::~Camera() { Cameras::remove(this); }
void Camera::onActivated() { Cameras::add(this); }
void Camera::onDeactivated() { Cameras::remove(this); }

Camera* Camera::main(const Runtime& rt) {
    Camera* first = nullptr;
    for (Camera* c : Cameras::items(rt)) {
        if (c->object().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Camera* Camera::main() {
    Runtime* rt = Runtime::current();
    return rt ? main(*rt) : nullptr;
}

float Camera::clampedFov() const { return std::clamp(fieldOfView, 1.f, 179.f); }

Mat4 Camera::viewMatrix() const {
    Vec3 eye = object().position();
    Quat rot = object().rotation();
    return Mat4::lookAt(eye, eye + rot * Vec3::forward(), rot * Vec3::up());
}

Mat4 Camera::projectionMatrix(float aspectRatio) const {
    // The planes are kept apart with n above zero: nearClip 0 becomes 0.0001, and nearClip 0.3
    // with farClip 0.2 gives a far plane of 0.3003.
    float n = std::max(1e-4f, nearClip);
    float f = std::max(n * 1.001f, farClip);
    return Mat4::perspective(clampedFov(), aspectRatio > 0 ? aspectRatio : 1.f, n, f);
}

Vec2 Camera::screenSize() const { return Screen::of(runtime()).size(); }
void Camera::setScreenSize(Vec2 pixels) { Screen::of(runtime()).setSize(pixels); }
float Camera::aspect() const { return Screen::of(runtime()).aspect(); }

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec2 size = screenSize();
    Vec3 v = viewMatrix().transformPoint(world);  // affine: no divide
    Mat4 p = projectionMatrix(size.x / size.y);
    // Written out in full because the divide needs the clip w. The matrix is column-major, so
    // m[0], m[4], m[8] and m[12] form its first row.
    float cx = p.m[0] * v.x + p.m[4] * v.y + p.m[8] * v.z + p.m[12];
    float cy = p.m[1] * v.x + p.m[5] * v.y + p.m[9] * v.z + p.m[13];
    float cw = p.m[3] * v.x + p.m[7] * v.y + p.m[11] * v.z + p.m[15];
    // In the eye plane the projection has no finite answer; keep the result finite.
    if (std::fabs(cw) < 1e-7f) cw = cw < 0 ? -1e-7f : 1e-7f;
    // View space looks down -z: a point 5 units ahead has v.z = -5 and depth 5.
    float depth = -v.z;
    return {(cx / cw * 0.5f + 0.5f) * size.x, (cy / cw * 0.5f + 0.5f) * size.y, depth};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    Vec2 size = screenSize();
    // Half the view height at distance 1. With 60 degrees t is about 0.577, so the top edge at
    // depth 10 lies 5.77 units above the axis.
    float t = std::tan(clampedFov() * kDegToRad * 0.5f);
    float ndcX = screen.x / size.x * 2.f - 1.f;
    float ndcY = screen.y / size.y * 2.f - 1.f;
    // Camera-local point (left-handed, +z forward) at the requested depth.
    Vec3 local{ndcX * t * (size.x / size.y) * screen.z, ndcY * t * screen.z, screen.z};
    return object().position() + object().rotation() * local;
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    float n = std::max(1e-4f, nearClip);
    // Uses the same lower limit as projectionMatrix, which keeps this point apart from the eye;
    // otherwise the direction would be a zero vector.
    Vec3 nearPoint = screenToWorldPoint({screen.x, screen.y, n});
    Vec3 eye = object().position();
    return {nearPoint, (nearPoint - eye).normalized()};
}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field<&Camera::fieldOfView>("fieldOfView");
    t.field<&Camera::nearClip>("nearClip");
    t.field<&Camera::farClip>("farClip");
}

}  // namespace sf
