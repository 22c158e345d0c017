#pragma once
// When the mesh program's CURVE variant may shade matte untextured faces (see CURVE in
// detail/Shaders.cpp). GL-free, so it can be checked without a display.
//
// Such a face's shown colour depends on the pixel only through the sunlight the shadow lets
// through, t in 0..1: display(tone(albedo * (ambient + light * diffuse * (1 - k (1 - t))))),
// k the shadow strength. The variant takes the parabola through its values at t = 0, 1/2
// and 1, which is exact in full sun and full shadow; across a shadow's soft edge it strays
// most where the face is bright enough for the tone curve's shoulder, or where the shadow
// takes nearly all of the light. Within the two limits below it stays within 2.5 steps of an
// 8-bit channel (the tests sample it), on faces of any colour within 0..1.
#include "platform/math/Math.h"

namespace sf::render {

// The brightest a face of albedo 1 can be lit (linear), and the least share of its light a
// full shadow may leave it, for the parabola to hold.
inline constexpr float kShadeCurveBrightest = 1.25f;
inline constexpr float kShadeCurveLeastShadowShare = 0.2f;

// All colours linear. toLight: unit, towards the light. light: its colour times intensity.
// The ambient a surface facing n gets is ambientBase + ambientSlope * n.y; shadowStrength the
// share of the sun a shadow takes away. True when, for every channel and every facing, a face
// stays within both limits.
bool shadeCurveHolds(Vec3 toLight, Vec3 light, Vec3 ambientBase, Vec3 ambientSlope, float shadowStrength);

// What the lit shader shows for a linear value on one channel (its tone curve, then display
// gamma), 0..1.
float shownChannel(float linear);

}  // namespace sf::render
