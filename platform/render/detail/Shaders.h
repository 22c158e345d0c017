#pragma once
// Private: GLSL sources of the renderer's programs. Written in the common subset of GLSL
// 3.30 core and GLSL ES 3.00; glslPrelude() supplies the matching #version line.
#include <string>

namespace sf::render::detail {

std::string glslPrelude(bool fragment);

// Luma in alpha: with LUMA_ALPHA defined (desktop GL, where blending can take its factor
// from a second output), the programs that draw into the 3D view (meshes, particles, world
// planes) write their colour's luma (0.299 r + 0.587 g + 0.114 b of what is shown) as its
// alpha and their opacity as a second output, and blend with GL_SRC1_ALPHA: alpha then
// blends as the colour does, so it holds the luma of each finished pixel, which the edge
// filter reads from it instead of weighing three channels at each neighbour.
// Goes before the body of both stages of the mesh program: its tone curve and gamma.
extern const char* const kToneCurve;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
// World planes: the 2D layer's vertices placed in the scene (world positions), drawn with
// kParticleFragment (kUiFragment's sum, and the luma in alpha where that is on).
extern const char* const kWorldUiVertex;
// The edge filter: a triangle over the whole view (from gl_VertexID, no attributes) reading
// the finished 3D view.
extern const char* const kEdgeFilterVertex;
extern const char* const kEdgeFilterFragment;

// Attribute locations shared by the mesh and depth programs.
enum MeshAttrib : unsigned {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrUv = 2,
    kAttrModel0 = 3,  // 3..6: model matrix columns
    kAttrColor = 7,
    kAttrUvTransform = 8,
};

}  // namespace sf::render::detail
