#pragma once
// Draws one unit primitive with its object's world pose. Content shapes it with offset and
// size (local to the object), so a box of any proportions needs no child object; the
// component's own enabled flag ("enabled" in content) hides it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace sf {

class Runtime;

// Same order and meaning as the renderer's unit primitives (see platform/render/RenderTypes.h).
enum class MeshPrimitive : int32_t { Box = 0, Sphere = 1, Cylinder = 2, Capsule = 3, Plane = 4, Quad = 5 };

}  // namespace sf

template <>
struct sf::EnumNames<sf::MeshPrimitive> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"Box", 0}, {"Sphere", 1}, {"Cylinder", 2}, {"Capsule", 3}, {"Plane", 4}, {"Quad", 5}};
    }
};

namespace sf {

class MeshRenderer : public Component {
public:
    MeshPrimitive primitive = MeshPrimitive::Box;
    Color color{1, 1, 1, 1};
    std::string texture;     // image file under the content folder; empty = plain colour
    Vec2 uvOffset;
    Vec2 uvScroll;           // uv units per second of game time (a moving belt)
    Vec2 uvScale{1, 1};      // texture repeats across the mesh
    bool castShadows = true;
    Vec3 offset;             // local to the object, before its scale
    Vec3 size{1, 1, 1};      // local scale of the unit primitive

    static void describe(TypeBuilder<MeshRenderer>& t);
    ~MeshRenderer() override;
    void onActivated();
    void onDeactivated();

    // World matrix of the primitive: the object's localToWorld * translate(offset) * scale(size).
    Mat4 modelMatrix() const;
    // uvOffset advanced by uvScroll over `seconds`, wrapped into [0, 1).
    Vec2 uvAt(double seconds) const;

    // Active and enabled renderers of one runtime, in activation order.
    static const std::vector<MeshRenderer*>& activeRenderers(const Runtime& rt);

private:
    int32_t listed_ = -1;  // index in the active list
};

}  // namespace sf
