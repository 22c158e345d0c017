#pragma once
// Private: GLSL sources of the renderer's programs. Written in the common subset of GLSL
// 3.30 core and GLSL ES 3.00; glslPrelude() supplies the matching #version line.
#include <string>

namespace sf::render::detail {

std::string glslPrelude(bool fragment);

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
// World planes: the 2D layer's vertices placed in the scene (world positions), drawn with
// kUiFragment.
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
