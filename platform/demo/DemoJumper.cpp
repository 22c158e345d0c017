/*
 * Drives a jump tween from the scene's first frame or from a call. onCreated stores the start
 * position, onFirstFrame calls Jump at once or through a waiting routine, and Jump hands the tween
 * a callback that ends in landed. Restart goes through Jump too, so both replace the tween held in
 * tween_.
 */
#include "platform/demo/DemoJumper.h"

#include "platform/scene/Runtime.h"
#include "platform/tween/TransformTweens.h"

namespace sf {

void DemoJumper::onCreated() { start_ = object().position(); }

void DemoJumper::onFirstFrame() {
    if (!jumpOnStart) return;
    if (delay <= 0) {
        Jump();
        return;
    }
    // The lambda captures nothing on purpose: the coroutine outlives the temporary lambda, while
    // parameters are copied into its frame. The Ref is checked after the wait because the
    // component may be gone by then.
    startRoutine([](Ref<DemoJumper> self, float wait) -> Routine {
        co_await seconds(wait);
        if (DemoJumper* j = self.get()) j->Jump();
    }(Ref<DemoJumper>(this), delay));
}

void DemoJumper::Jump() {
    SceneObject* target = spot.get();
    if (!target) return;
    tween_.kill();
    // The landing point is computed once here, so moving the spot later does not bend this jump.
    tween_ = jumpTo(object(), target->position() + spotOffset, power, numJumps, duration);
    // The tween belongs to the object; the component may go first, hence the Ref.
    Ref<DemoJumper> self(this);
    tween_.onComplete([self] {
        if (DemoJumper* j = self.get()) j->landed();
    });
}

void DemoJumper::Restart() {
    tween_.kill();
    object().setPosition(start_);
    Jump();
}

void DemoJumper::landed() {
    // An inactive jumper's landing is not counted either, so landings_ matches the number of
    // onLanded runs.
    if (!isActiveAndEnabled()) return;
    ++landings_;
    Runtime& rt = runtime();
    if (rt.trace().enabled())
        rt.trace().record("event", {{"name", std::string("JumpLanded")},
                                    {"object", object().path()},
                                    {"position", object().position()}});
    onLanded.invoke();
}

void DemoJumper::describe(TypeBuilder<DemoJumper>& t) {
    t.field<&DemoJumper::spot>("spot");
    t.field<&DemoJumper::spotOffset>("spotOffset");
    t.field<&DemoJumper::power>("power");
    t.field<&DemoJumper::numJumps>("numJumps");
    t.field<&DemoJumper::duration>("duration");
    t.field<&DemoJumper::delay>("delay");
    t.field<&DemoJumper::jumpOnStart>("jumpOnStart");
    t.field<&DemoJumper::onLanded>("onLanded");
    t.operation<&DemoJumper::Jump>("Jump");
    t.operation<&DemoJumper::Restart>("Restart");
}

}  // namespace sf
