#include "platform/render/detail/Shaders.h"

namespace sf::render::detail {

std::string glslPrelude(bool fragment) {
#ifdef SF_RENDER_GLES
    std::string s = "#version 300 es\n";
    if (fragment) s += "precision highp float;\nprecision highp sampler2DShadow;\n";
    return s;
#else
    (void)fragment;
    return "#version 330 core\n";
#endif
}

// The tone curve and display gamma of the lit mesh program, shared by its two stages.
const char* const kToneCurve = R"(
// pow(x, 1 / 2.2) on 0..1 from two square roots, which cost a fraction of a pow: with
// s = sqrt(x), s (a + b x) + c sqrt(s) + d x fitted for the least largest error, within 0.3 of
// one step of an 8-bit channel everywhere on the range (a third root bought only 0.07 of it).
vec3 toDisplay(vec3 c) {
    c = max(c, vec3(0.0));
    vec3 s1 = sqrt(c);
    vec3 s2 = sqrt(s1);
    return s1 * (1.07075844 + 0.07953878 * c) + 0.05509745 * s2 - 0.20463724 * c;
}
// Identity below 0.75, then a shoulder towards 1, so sunlit pastel tops keep their colour
// instead of clipping to white. The shoulder is 1 - exp(-t) in look; the rational
// t (1 + a t) / (1 + b t + a t^2) stands in for it (the same value and slope at the knee,
// within 0.4 of one step of an 8-bit channel after toDisplay on the whole range), since an
// exponential costs a software rasteriser several times a division.
vec3 shoulder(vec3 c) {
    const float k = 0.75;
    const float a = 0.484, b = 0.83;
    vec3 t = max(c - k, vec3(0.0)) * (1.0 / (1.0 - k));
    vec3 at = a * t;
    return min(c, vec3(k)) + (1.0 - k) * (t + at * t) / (1.0 + t * (b + at));
}
)";

// The mesh program comes in variants, chosen per batch by #define lines after the version:
// TEXTURED (samples uTexture; without it the colour alone is the albedo), SHADOWS (reads
// the shadow map), FACETED (flat-faced primitives, lit per face in the vertex stage), MATTE
// (faceted instances on which the highlight cannot show: HighlightBound.h) and CURVE (matte
// untextured ones whose shown colour the vertex stage hands on as a function of the sunlight
// alone: ShadeCurve.h). A variant carries only the work it needs, which matters most on
// software rasterisers, where every instruction of the fragment stage is paid per pixel.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUvTransform;  // xy offset, zw scale

uniform mat4 uViewProj;
uniform vec3 uEye;

#ifdef FACETED
// Flat faces (boxes, planes, quads): every vertex of a face carries the face's normal, so the
// light that does not change across it is worked out here, once a vertex instead of once a
// pixel, and handed on unchanged (flat). The fragment stage then only adds the sun as the
// shadow lets it through, and the highlight.
uniform vec3 uLightColor;
uniform vec3 uAmbientBase;
uniform vec3 uAmbientSlope;
flat out vec3 vFaceNormal;
flat out vec3 vFaceAmbient;  // albedo * ambient
flat out vec3 vFaceSun;      // albedo * light * diffuse: what the sun adds where it reaches
#ifdef CURVE
// CURVE (matte untextured faces): a face's shown colour depends on the pixel only through
// the sunlight the shadow lets through, t in 0..1, and the tone curve and gamma of it are a
// smooth function of t. So the colour is worked out here for t = 0, 1/2 and 1 and the
// fragment stage takes the parabola through the three: exact in full sun and full shadow,
// and within a couple of 8-bit steps across a shadow's soft edge wherever the renderer
// picks this variant (ShadeCurve.h). The fragment stage is then the shadow lookup and two
// multiply-adds.
#ifdef SHADOWS
uniform float uShadowStrength;
#endif
flat out vec3 vShown0;  // the colour at t = 0
flat out vec3 vShown1;  // and its rise to t = 1
flat out vec3 vShown2;  // the bend: shown = vShown0 + t vShown1 + t (t - 1) vShown2
#endif
#else
out vec3 vNormal;
// Round surfaces come in small triangles, across which the half vector between the light
// and the eye turns by a fraction of a degree: worked out at the vertices and interpolated,
// it only needs normalising again.
out vec3 vHalf;
#endif
#if defined(FACETED) && !defined(MATTE)
out vec3 vToEye;
#endif
uniform vec3 uToLight;
// The instance's colour (already linear: the renderer converts it once per instance rather
// than once per vertex) and its alpha: the same at every vertex, so it is not interpolated.
flat out vec4 vAlbedo;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef SHADOWS
uniform mat4 uLightViewProj;
uniform float uNormalOffset;  // world units, pushes shadow lookups off the surface
// Shadow map uv and depth (0..1). The light's projection is orthographic (w = 1), so this
// interpolates exactly.
out vec3 vShadow;
#endif

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a translate-rotate-scale matrix without building it:
    // (R S)^-T n = R S^-1 n = M S^-2 n.
    mat3 m = mat3(model);
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-8))));
#ifdef FACETED
    vFaceNormal = n;
    vFaceAmbient = iColor.rgb * (uAmbientBase + uAmbientSlope * n.y);
    vFaceSun = iColor.rgb * uLightColor * max(dot(n, uToLight), 0.0);
#ifdef CURVE
#ifdef SHADOWS
    float dark = 1.0 - uShadowStrength;  // the share of the sun left in full shadow
#else
    const float dark = 1.0;
#endif
    vec3 c0 = toDisplay(shoulder(vFaceAmbient + vFaceSun * dark));
    vec3 cHalf = toDisplay(shoulder(vFaceAmbient + vFaceSun * (0.5 + 0.5 * dark)));
    vec3 c1 = toDisplay(shoulder(vFaceAmbient + vFaceSun));
    vShown0 = c0;
    vShown1 = c1 - c0;
    vShown2 = 2.0 * (c0 + c1) - 4.0 * cHalf;
#endif
#ifndef MATTE
    vToEye = uEye - world.xyz;
#endif
#else
    vNormal = n;
    vHalf = normalize(uToLight + normalize(uEye - world.xyz));
#endif
    vAlbedo = iColor;
#ifdef TEXTURED
    vUv = aUv * iUvTransform.zw + iUvTransform.xy;
#endif
#ifdef SHADOWS
    vShadow = (uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0)).xyz * 0.5 + 0.5;
#endif
    gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(
#ifdef FACETED
flat in vec3 vFaceNormal;
flat in vec3 vFaceAmbient;
flat in vec3 vFaceSun;
#ifdef CURVE
flat in vec3 vShown0;
flat in vec3 vShown1;
flat in vec3 vShown2;
#endif
#else
in vec3 vNormal;
in vec3 vHalf;
#endif
#if defined(FACETED) && !defined(MATTE)
in vec3 vToEye;
#endif
flat in vec4 vAlbedo;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef SHADOWS
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
#endif
uniform vec3 uToLight;          // unit, towards the light
uniform vec3 uLightColor;       // linear, times intensity
// Hemisphere ambient (linear) as base + slope * normal.y: ground below, sky above.
uniform vec3 uAmbientBase;
uniform vec3 uAmbientSlope;

#ifdef LUMA_ALPHA
// "Luma in alpha" (Shaders.h): the colour's luma goes out as its alpha, the opacity through
// the second output for the blend.
layout(location = 0, index = 0) out vec4 fragColor;
layout(location = 0, index = 1) out vec4 fragOpacity;
#else
out vec4 fragColor;
#endif

#ifdef SHADOWS
float sunlight() {
    vec3 p = vShadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One tap of the hardware 2 x 2 comparison filter: the edge fades over a texel, about
    // two pixels of the game's view. Every further tap costs a software rasteriser as much
    // as the rest of the shading.
    return texture(uShadowMap, p);
}
#endif

void main() {
    float alpha = vAlbedo.a;
#ifdef CURVE
#ifdef SHADOWS
    float t = sunlight();
#else
    const float t = 1.0;
#endif
    vec3 shown = vShown0 + t * (vShown1 + (t - 1.0) * vShown2);
#else
#ifdef SHADOWS
    float shade = 1.0 - uShadowStrength * (1.0 - sunlight());
#else
    const float shade = 1.0;
#endif
#ifdef FACETED
    vec3 n = vFaceNormal;
    vec3 lit = vFaceAmbient + vFaceSun * shade;
#else
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    vec3 ambient = uAmbientBase + uAmbientSlope * n.y;
    vec3 lit = vAlbedo.rgb * (ambient + uLightColor * diffuse * shade);
#endif
#ifdef TEXTURED
    vec4 texel = texture(uTexture, vUv);
    lit *= pow(max(texel.rgb, vec3(0.0)), vec3(2.2));
    alpha *= texel.a;
#endif
    // A faint highlight keeps the flat colours from looking like paper: (n.h)^48 by squaring.
#ifndef MATTE
#ifdef FACETED
    vec3 h = normalize(uToLight + normalize(vToEye));
#else
    vec3 h = normalize(vHalf);
#endif
    float h1 = max(dot(n, h), 0.0);
    float h2 = h1 * h1, h4 = h2 * h2, h8 = h4 * h4, h16 = h8 * h8;
    float spec = h16 * h16 * h16 * 0.12 * shade;
    lit += uLightColor * spec;
#endif
    vec3 shown = toDisplay(shoulder(lit));
#endif
#ifdef LUMA_ALPHA
    fragColor = vec4(shown, dot(shown, vec3(0.299, 0.587, 0.114)));
    fragOpacity = vec4(alpha);
#else
    fragColor = vec4(shown, alpha);
#endif
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;

uniform mat4 uLightViewProj;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Depth only: the shadow target has no colour buffer.
const char* const kDepthFragment = R"(
void main() {}
)";

const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;    // -0.5..0.5
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;

uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec4 uUvRect;  // xy origin, zw size

out vec2 vUv;
out vec4 vColor;

void main() {
    vec3 world = iPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * iPositionSize.w;
    vUv = uUvRect.xy + vec2(aCorner.x + 0.5, 0.5 - aCorner.y) * uUvRect.zw;
    vColor = iColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Particles, and with kWorldUiVertex the labels and bars on world planes: blended into the 3D
// view, so with LUMA_ALPHA they hand on their luma as the mesh program does.
const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
#ifdef LUMA_ALPHA
layout(location = 0, index = 0) out vec4 fragColor;
layout(location = 0, index = 1) out vec4 fragOpacity;
void main() {
    vec4 c = vColor * texture(uTexture, vUv);
    fragColor = vec4(c.rgb, dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    fragOpacity = vec4(c.a);
}
#else
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
#endif
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;  // view pixels
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

const char* const kWorldUiVertex = R"(
layout(location = 0) in vec3 aPosition;  // world units
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kEdgeFilterVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Fast approximate anti-aliasing in its compact form: the luma of the four diagonal
// neighbours gives the direction along which the local edge runs, and two bilinear taps
// along it, a sixth of the span either side of the pixel, are averaged (on flat colour the
// span shrinks to nothing and the pixel stays as it is).
//
// LUMA_ALPHA: the view holds each pixel's luma in its alpha ("Luma in alpha" in Shaders.h),
// so a neighbour is one channel to read rather than three to read and weigh.
// GATHER (where the driver offers four-offset gathers): the neighbours come in gathers, one
// per channel read, instead of four fetches of every channel with their own bounds clamps; a
// software rasteriser pays for each fetch's addressing and unpacking per pixel, and the
// gathers' clamp to the edge is the sampler's.
const char* const kEdgeFilterFragment = R"(
#ifdef GATHER
#extension GL_ARB_gpu_shader5 : require
#endif
uniform sampler2D uScene;
uniform vec2 uPixel;       // 1 / view size
uniform vec2 uViewOrigin;  // window pixels of the view's lower-left corner
out vec4 fragColor;

const float kReduceMin = 1.0 / 128.0;
const float kReduceMul = 1.0 / 8.0;
const float kSpanMax = 8.0;  // pixels

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy - uViewOrigin);
    const vec3 w = vec3(0.299, 0.587, 0.114);
#ifdef GATHER
    // A gather takes the lower-left texel of the 2 x 2 footprint at each offset point; a
    // quarter texel past the centre keeps rounding from tipping that to the texel below.
    const ivec2 kDiagonals[4] = ivec2[4](ivec2(-1, -1), ivec2(1, -1), ivec2(-1, 1), ivec2(1, 1));
    vec2 p = (vec2(at) + 0.75) * uPixel;
#ifdef LUMA_ALPHA
    vec4 l = textureGatherOffsets(uScene, p, kDiagonals, 3);
#else
    vec4 l = textureGatherOffsets(uScene, p, kDiagonals, 0) * w.r + textureGatherOffsets(uScene, p, kDiagonals, 1) * w.g +
             textureGatherOffsets(uScene, p, kDiagonals, 2) * w.b;
#endif
    float lNW = l.x, lNE = l.y, lSW = l.z, lSE = l.w;
#elif defined(LUMA_ALPHA)
    ivec2 top = textureSize(uScene, 0) - 1;
    float lNW = texelFetch(uScene, clamp(at + ivec2(-1, -1), ivec2(0), top), 0).a;
    float lNE = texelFetch(uScene, clamp(at + ivec2(1, -1), ivec2(0), top), 0).a;
    float lSW = texelFetch(uScene, clamp(at + ivec2(-1, 1), ivec2(0), top), 0).a;
    float lSE = texelFetch(uScene, clamp(at + ivec2(1, 1), ivec2(0), top), 0).a;
#else
    ivec2 top = textureSize(uScene, 0) - 1;
    vec3 rgbNW = texelFetch(uScene, clamp(at + ivec2(-1, -1), ivec2(0), top), 0).rgb;
    vec3 rgbNE = texelFetch(uScene, clamp(at + ivec2(1, -1), ivec2(0), top), 0).rgb;
    vec3 rgbSW = texelFetch(uScene, clamp(at + ivec2(-1, 1), ivec2(0), top), 0).rgb;
    vec3 rgbSE = texelFetch(uScene, clamp(at + ivec2(1, 1), ivec2(0), top), 0).rgb;
    float lNW = dot(rgbNW, w), lNE = dot(rgbNE, w), lSW = dot(rgbSW, w), lSE = dot(rgbSE, w);
#endif
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * (0.25 * kReduceMul), kReduceMin);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-kSpanMax), vec2(kSpanMax)) * uPixel;
    vec2 uv = (vec2(at) + 0.5) * uPixel;
    vec3 rgbA = 0.5 * (texture(uScene, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                       texture(uScene, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    fragColor = vec4(rgbA, 1.0);
}
)";

}  // namespace sf::render::detail
