#include "platform/ui/VerticalLayout.h"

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
RectTransform* rectOf(const SceneObject& row) {
    static const TypeInfo& rectType = typeOf<RectTransform>();
    const std::vector<Component*>& list = row.components();
    if (!list.empty() && &list.front()->type() == &rectType && !list.front()->destroyPending())
        return static_cast<RectTransform*>(list.front());
    return row.getComponent<RectTransform>();
}
}  // namespace

template <bool write>
float VerticalLayout::stack(bool& differs) const {
    // Without `write` nothing changes: `differs` tells whether a write would change anything.
    auto set = [&](float& field, float v) {
        if constexpr (write) {
            if (sameBits(field, v)) return;
            differs = true;
            field = v;
        } else {
            differs |= !sameBits(field, v);
        }
    };
    float y = paddingTop;
    int placed = 0;
    for (SceneObject* child : object().children()) {
        if (!child->activeSelf() || child->destroyPending()) continue;
        RectTransform* rt = rectOf(*child);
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
        if (!sameBits(local.x, x) || !sameBits(local.y, -y)) {
            differs = true;
            if constexpr (write) child->setLocalPosition({x, -y, local.z});
        }
        y += rt->sizeDelta.y;
        if (!write && differs) return 0;  // the answer is known
    }
    float height = y + paddingBottom;
    if (fitContentHeight)
        if (RectTransform* own = getComponent<RectTransform>()) set(own->sizeDelta.y, height);
    return height;
}

}  // namespace sf
