#include "platform/ui/VerticalLayout.h"

#include "platform/scene/SceneObject.h"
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
    float y = paddingTop;
    int placed = 0;
    for (SceneObject* child : object().children()) {
        if (!child->activeSelf() || child->destroyPending()) continue;
        RectTransform* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        if (placed++) y += spacing;
        rt->anchorMin.y = rt->anchorMax.y = 1;
        rt->pivot.y = 1;
        float x = rt->anchoredPosition().x;
        if (controlChildWidth) {
            rt->anchorMin.x = 0;
            rt->anchorMax.x = 1;
            rt->sizeDelta.x = 0;
            x = 0;
        }
        rt->setAnchoredPosition({x, -y});
        y += rt->sizeDelta.y;
    }
    float height = y + paddingBottom;
    if (fitContentHeight)
        if (RectTransform* own = getComponent<RectTransform>()) own->sizeDelta.y = height;
    return height;
}

}  // namespace sf
