#include "platform/view/WorldCanvasPlacement.h"

namespace sf {

Mat4 worldCanvasPlacement(const UiCanvasPaint& canvas, const render::Camera& camera, bool faceCamera) {
    if (!faceCamera) return canvas.toWorld;
    const Mat4& m = canvas.toWorld;
    const Vec2 centrePaint{canvas.bounds.x + canvas.bounds.w * 0.5f, canvas.bounds.y + canvas.bounds.h * 0.5f};
    const Vec3 centre = m.transformPoint({centrePaint.x, centrePaint.y, 0});
    // World length of one paint unit along x and y (object scale times worldUnitsPerPixel).
    const float sx = m.transformVector({1, 0, 0}).length();
    const float sy = m.transformVector({0, 1, 0}).length();
    // The camera's right and up in world are the first two rows of its view matrix; its
    // third row points back at the viewer, the way a canvas plane faces.
    const Mat4 view = camera.viewMatrix();
    const Vec3 right{view.at(0, 0), view.at(0, 1), view.at(0, 2)};
    const Vec3 up{view.at(1, 0), view.at(1, 1), view.at(1, 2)};
    const Vec3 back{view.at(2, 0), view.at(2, 1), view.at(2, 2)};
    Mat4 out;
    for (int r = 0; r < 3; ++r) {
        const float rc = r == 0 ? right.x : r == 1 ? right.y : right.z;
        const float uc = r == 0 ? up.x : r == 1 ? up.y : up.z;
        const float bc = r == 0 ? back.x : r == 1 ? back.y : back.z;
        const float cc = r == 0 ? centre.x : r == 1 ? centre.y : centre.z;
        out.at(r, 0) = rc * sx;
        out.at(r, 1) = -uc * sy;  // paint y runs down
        out.at(r, 2) = -bc;       // the plane's -z (its facing side) towards the camera
        out.at(r, 3) = cc - rc * sx * centrePaint.x + uc * sy * centrePaint.y;
    }
    return out;
}

}  // namespace sf
