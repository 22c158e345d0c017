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
#include <array>
#include <vector>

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

    // A large face often shows the highlight on only a small part of itself (the floor near
    // the bottom of the view), yet drawing it with the highlight shades all of it so. For an
    // opaque untextured box or plane placed by `model` on which mayShow() is true, this finds
    // for each face that can show it the rectangle of the face outside which it cannot, and
    // fills `out` with the model matrices (column-major) of unit planes over those rectangles,
    // each lifted off its face by four steps of the depth buffer, so that the instance can draw
    // matte and the planes with the highlight in front of it. `depthStep` is the depth
    // buffer's step at one unit from the eye in world units along the view (it grows with the
    // square of the distance): 1 / (near * 2^24) for 24-bit depth in a perspective view.
    // False, `out` cleared, when that does not pay (the rectangles cover more than half of the
    // faces that show it) or cannot be relied on (a face seen too obliquely for the lift).
    bool highlightPatches(Primitive primitive, const float (&model)[16], Vec3 albedo, float depthStep,
                          std::vector<std::array<float, 16>>& out) const;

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
    // Widens `region` (s0, t0, s1, t1 in units of the face's half axes u and v from its
    // centre) by the finest patches around (s, t), of half size h, on which it can show.
    void extendRegion(const Face& face, Vec3 faceCentre, Vec3 u, Vec3 v, float s, float t, float h, int depth,
                      float (&region)[4]) const;
    // The faces of a faceted primitive as mayShow() walks them: calls visit(face, centre, u,
    // v) for each face seen in the view on which the bound over the whole face lets the
    // highlight show. Answers true as soon as visit() does, and for a flattened axis, which
    // it cannot bound (setting `unbounded`).
    template <class Visit>
    bool forFaces(Primitive primitive, const float (&model)[16], Vec3 albedo, bool& unbounded, Visit&& visit) const;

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
