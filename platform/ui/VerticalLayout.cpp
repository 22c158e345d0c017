#include "platform/ui/VerticalLayout.h"

#include <bit>
#include <cstdint>

#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasRect.h"
#include "platform/ui/RectTransform.h"

namespace sf {

void VerticalLayout::describe(TypeBuilder<VerticalLayout>& t) {
    t.field<&VerticalLayout::paddingTop>("paddingTop");
    t.field<&VerticalLayout::paddingBottom>("paddingBottom");
    t.field<&VerticalLayout::spacing>("spacing");
    t.field<&VerticalLayout::controlChildWidth>("controlChildWidth");
    t.field<&VerticalLayout::fitContentHeight>("fitContentHeight");
}

float VerticalLayout::arrange() {
    bool differs = false;
    return stack<true>(differs);
}

bool VerticalLayout::arranged() const {
    bool differs = false;
    stack<false>(differs);
    return !differs;
}

namespace {
// The row's RectTransform as getComponent finds it (the first one not being destroyed), read
// straight off the row when it is its first component, as it nearly always is: the refresh
// checks every row of every active list each frame.
inline RectTransform* rectOf(const SceneObject& row, const TypeInfo& rectType) {
    const std::vector<Component*>& list = row.components();
    if (!list.empty() && &list.front()->type() == &rectType && !list.front()->destroyPending())
        return static_cast<RectTransform*>(list.front());
    return row.getComponent<RectTransform>();
}
inline uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }
}  // namespace

template <bool write>
float VerticalLayout::stack(bool& differs) const {
    // Without `write` nothing changes: the differences of the bits are gathered instead, and
    // `differs` tells whether a write would change anything.
    uint32_t apart = 0;
    auto set = [&](float& field, float v) {
        if constexpr (write) {
            if (sameBits(field, v)) return;
            differs = true;
            field = v;
        } else {
            apart |= bitsOf(field) ^ bitsOf(v);
        }
    };
    const TypeInfo& rectType = typeOf<RectTransform>();
    float y = paddingTop;
    int placed = 0;
    for (SceneObject* child : object().children()) {
        if (!child->activeSelf() || child->destroyPending()) continue;
        RectTransform* rt = rectOf(*child, rectType);
        if (!rt) continue;
        if (placed++) y += spacing;
        set(rt->anchorMin.y, 1);
        set(rt->anchorMax.y, 1);
        set(rt->pivot.y, 1);
        const Vec3 local = child->localPosition();
        float x = local.x;
        if (controlChildWidth) {
            set(rt->anchorMin.x, 0);
            set(rt->anchorMax.x, 1);
            set(rt->sizeDelta.x, 0);
            x = 0;
        }
        if constexpr (write) {
            if (!sameBits(local.x, x) || !sameBits(local.y, -y)) {
                differs = true;
                child->setLocalPosition({x, -y, local.z});
            }
        } else {
            apart |= (bitsOf(local.x) ^ bitsOf(x)) | (bitsOf(local.y) ^ bitsOf(-y));
            if (apart) {
                differs = true;  // the answer is known
                return 0;
            }
        }
        y += rt->sizeDelta.y;
    }
    float height = y + paddingBottom;
    if (fitContentHeight)
        if (RectTransform* own = getComponent<RectTransform>()) set(own->sizeDelta.y, height);
    if constexpr (!write) differs |= apart != 0;
    return height;
}

}  // namespace sf
