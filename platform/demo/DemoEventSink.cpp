#include "platform/demo/DemoEventSink.h"

#include "platform/scene/SceneObject.h"
#include "platform/tween/TransformTweens.h"

namespace sf {

void DemoEventSink::onCreated() { rest_ = object().localScale(); }

void DemoEventSink::onDeactivated() {
    tween_.kill();
    object().setLocalScale(rest_);
}

void DemoEventSink::Pulse() {
    ++pulses;
    tween_.kill();
    SceneObject& o = object();
    o.setLocalScale(rest_);
    if (punchDuration <= 0) return;
    // Two loops of a yoyo: up in the first half, back to rest in the second.
    tween_ = scaleTo(o, rest_ * (1 + punch), punchDuration * 0.5f).setLoops(2, LoopType::Yoyo).setEase(Ease::OutQuad);
}

void DemoEventSink::describe(TypeBuilder<DemoEventSink>& t) {
    t.field<&DemoEventSink::punch>("punch");
    t.field<&DemoEventSink::punchDuration>("punchDuration");
    t.field<&DemoEventSink::pulses>("pulses");
    t.operation<&DemoEventSink::Pulse>("Pulse");
}

}  // namespace sf
