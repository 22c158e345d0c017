#pragma once
// Where the lit shader's faint highlight can show on a flat-faced primitive. GL-free, so it
// can be checked without a display.
//
// The highlight adds 0.12 (n.h)^48 of the light's colour to a pixel (h halfway between the
// directions to the light and to the eye). A face of a box, plane or quad has one normal, and
// seen from the eye the directions to the points of a patch of it stay within a narrow cone,
// so (n.h) is bounded from above on the patch; a face too wide for that is bounded a quarter at
// a time, leaving out the quarters outside the view. Where the bound keeps what the highlight adds
// under a tenth of an 8-bit step on every channel of every face the eye can see, even at the
// face's darkest (in shadow), the renderer draws the instance with the shader variant that
// leaves the highlight out: on a software rasteriser that is two square roots and a dozen
// operations fewer per pixel.
#include "platform/math/Math.h"
#include "platform/render/RenderTypes.h"

namespace sf::render {

class HighlightBound {
public:
    HighlightBound() = default;
    // All colours linear. toLight: towards the light. light: its colour times intensity.
    // The ambient a surface facing n gets is ambientBase + ambientSlope * n.y; shadowStrength
    // the share of the sun a shadow takes away.
    HighlightBound(Vec3 eye, Vec3 toLight, Vec3 light, Vec3 ambientBase, Vec3 ambientSlope, float shadowStrength);
    // Only what lies in the view of `viewProj` (GL clip space) is seen: parts of a face wholly
    // outside it are not asked about.
    void setView(const Mat4& viewProj);

    // False when the highlight cannot change the picture anywhere on a faceted primitive
    // placed by `model` (column-major, as MeshInstance::model) of linear colour `albedo`
    // (give 0 where a texture can darken it). Round primitives, and anything the bound
    // cannot tell about (the eye at the surface, a flattened axis), answer true.
    bool mayShow(Primitive primitive, const float (&model)[16], Vec3 albedo) const;

    // The largest (n.h) over the points within `radius` of `centre` for a surface facing
    // `normal` (unit); 1 when it cannot be bounded.
    float largestCosine(Vec3 normal, Vec3 centre, float radius) const;

private:
    struct Face;
    // Whether the highlight can show on a face whose largest (n.h) is `cosine`.
    bool shows(const Face& face, float cosine) const;
    // Whether it can show on the parallelogram centre +- u +- v of the face.
    bool showsOn(const Face& face, Vec3 centre, Vec3 u, Vec3 v, int depth) const;
    bool showsOnQuarters(const Face& face, Vec3 centre, Vec3 u, Vec3 v, int depth) const;

    // Whether the ball lies wholly outside the view.
    bool unseen(Vec3 centre, float radius) const;

    float planes_[6][4] = {};  // the view's sides, unit normals inwards
    bool hasView_ = false;
    Vec3 eye_;
    Vec3 toLight_{0, 1, 0};
    Vec3 light_;
    Vec3 ambientBase_, ambientSlope_;
    float shadowStrength_ = 0;
};

}  // namespace sf::render
