#pragma once
// The 3D camera and the directional light a frame is drawn with, plus the projections
// between world space and view pixels that picking and world-anchored UI need.
#include <optional>

#include "platform/math/Math.h"

namespace sf::render {

struct Camera {
    // Placement: the camera looks along rotation * +z with rotation * +y as up.
    Vec3 position{0, 10, -10};
    Quat rotation = Quat::euler({45, 0, 0});
    float fovY = 50.f;          // degrees, perspective only
    float orthoHalfHeight = 0;  // > 0 switches to an orthographic projection (world units)
    float nearPlane = 0.1f;
    float farPlane = 300.f;

    // When set, these are used as they are instead of position/rotation/fov.
    bool useMatrices = false;
    Mat4 view;
    Mat4 projection;

    static Camera lookingAt(Vec3 eye, Vec3 target, float fovYDegrees = 50.f);
    static Camera fromMatrices(const Mat4& view, const Mat4& projection);

    Mat4 viewMatrix() const;
    // aspect = view width / view height.
    Mat4 projectionMatrix(float aspect) const;
    // World position of the eye (taken from the view matrix when useMatrices is set).
    Vec3 eyePosition() const;
};

struct DirectionalLight {
    // Direction the light travels (from the sun towards the ground); need not be unit length.
    Vec3 direction{0.4f, -1.f, 0.75f};
    Color color{1.f, 0.97f, 0.92f};
    float intensity = 0.75f;
    // Hemisphere ambient: what a surface facing up / facing down receives.
    Color skyAmbient{0.70f, 0.74f, 0.82f};
    Color groundAmbient{0.55f, 0.50f, 0.48f};
    bool shadows = true;
    // The shadow map covers a square of 2 * shadowHalfExtent world units around shadowCenter
    // (seen from the light); keep it tight around the shop for crisp shadows.
    Vec3 shadowCenter{0, 0, 0};
    float shadowHalfExtent = 16.f;
    // 0 = shadows invisible, 1 = shadowed areas get only ambient light.
    float shadowStrength = 0.85f;
};

// Straight line in world space; direction is unit length.
struct Ray {
    Vec3 origin;
    Vec3 direction;
};

// World point -> view pixels (origin top-left, y down); z of the result is the
// distance in front of the camera along its view axis. Empty when the point is behind
// the camera (perspective) or outside the depth range.
std::optional<Vec3> worldToScreen(const Camera& camera, Vec2 viewSize, Vec3 world);
// View pixel -> ray from the near plane through that pixel.
Ray screenToRay(const Camera& camera, Vec2 viewSize, Vec2 pixel);

}  // namespace sf::render
