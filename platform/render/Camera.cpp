/*
 * Builds view and projection matrices from a camera's placement or from matrices supplied
 * ready-made, and uses them to map between world points and view pixels. worldToScreen and
 * screenToRay go through the same two matrix methods, so both agree with whatever mode the camera
 * is in.
 */
#include "platform/render/Camera.h"

namespace sf::render {

Camera Camera::lookingAt(Vec3 eye, Vec3 target, float fovYDegrees) {
    Camera c;
    c.position = eye;
    c.rotation = Quat::lookRotation(target - eye);
    c.fovY = fovYDegrees;
    return c;
}

Camera Camera::fromMatrices(const Mat4& view, const Mat4& projection) {
    Camera c;
    c.useMatrices = true;
    c.view = view;
    c.projection = projection;
    return c;
}

Mat4 Camera::viewMatrix() const {
    if (useMatrices) return view;
    Vec3 forward = rotation * Vec3::forward();
    Vec3 up = rotation * Vec3::up();
    return Mat4::lookAt(position, position + forward, up);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    if (useMatrices) return projection;
    // A view without a usable aspect falls back to square.
    if (aspect <= 0) aspect = 1;
    if (orthoHalfHeight > 0) {
        float hh = orthoHalfHeight, hw = orthoHalfHeight * aspect;
        return Mat4::orthographic(-hw, hw, -hh, hh, nearPlane, farPlane);
    }
    return Mat4::perspective(fovY, aspect, nearPlane, farPlane);
}

Vec3 Camera::eyePosition() const {
    if (!useMatrices) return position;
    // The inverse view matrix maps the view origin to the eye, so its translation is the eye
    // position.
    Mat4 inv = view.inverse();
    return {inv.m[12], inv.m[13], inv.m[14]};
}

std::optional<Vec3> worldToScreen(const Camera& camera, Vec2 viewSize, Vec3 world) {
    Mat4 v = camera.viewMatrix();
    Vec3 inView = v.transformPoint(world);
    // GL view space looks down -z.
    float depth = -inView.z;
    Mat4 p = camera.projectionMatrix(viewSize.y > 0 ? viewSize.x / viewSize.y : 1.f);
    // Clip w for a perspective projection is -z; reject points at or behind the eye.
    float w = p.m[3] * inView.x + p.m[7] * inView.y + p.m[11] * inView.z + p.m[15];
    // An orthographic projection has w = 1 and passes here; the depth range test below handles its
    // points behind the camera.
    if (w <= 1e-6f) return std::nullopt;
    Vec3 ndc = p.transformPoint(inView);
    if (ndc.z < -1.f || ndc.z > 1.f) return std::nullopt;
    // In an 800 x 600 view, ndc (0, 0) gives pixel (400, 300), and ndc y = 1 gives row 0, the top.
    return Vec3{(ndc.x * 0.5f + 0.5f) * viewSize.x, (0.5f - ndc.y * 0.5f) * viewSize.y, depth};
}

Ray screenToRay(const Camera& camera, Vec2 viewSize, Vec2 pixel) {
    float aspect = viewSize.y > 0 ? viewSize.x / viewSize.y : 1.f;
    Mat4 inv = (camera.projectionMatrix(aspect) * camera.viewMatrix()).inverse();
    float nx = viewSize.x > 0 ? pixel.x / viewSize.x * 2.f - 1.f : 0.f;
    // Pixel rows run down while ndc y runs up, hence the flip: row 150 of 600 gives 0.5.
    float ny = viewSize.y > 0 ? 1.f - pixel.y / viewSize.y * 2.f : 0.f;
    Vec3 nearP = inv.transformPoint({nx, ny, -1.f});
    Vec3 farP = inv.transformPoint({nx, ny, 1.f});
    return {nearP, (farP - nearP).normalized()};
}

}  // namespace sf::render
