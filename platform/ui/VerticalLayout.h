#pragma once
// Stacks the active children that have a RectTransform from the top down, in sibling order:
// each keeps its own height (sizeDelta.y), is pinned to the top (y anchors and pivot 1), and
// with controlChildWidth spans the full width. With fitContentHeight the element's own height
// becomes the stack's (for an element whose y anchors are equal, like a scroll view's
// content), so rows added by code size the list.
#include "platform/scene/Component.h"

namespace sf {

class VerticalLayout : public Component {
public:
    float paddingTop = 0;
    float paddingBottom = 0;
    float spacing = 0;
    bool controlChildWidth = true;
    bool fitContentHeight = true;

    static void describe(TypeBuilder<VerticalLayout>& t);

    // Positions the children now (each layout does it too). Returns the stack's height.
    float arrange();
    // Whether the children stand where arrange() would put them (it would change nothing).
    bool arranged() const;

private:
    // Arranges when `write`; `differs` is set when anything stood elsewhere.
    template <bool write>
    float stack(bool& differs) const;
};

}  // namespace sf
