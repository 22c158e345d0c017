/*
 * Stores a getter, a setter and the end floats in a pooled record; the start value stays unread
 * here.
 */
#include "platform/tween/ValueTweens.h"

#include "platform/tween/TweenSystem.h"
#include "platform/tween/detail/TweenRecord.h"

namespace sf::detail {

Tween startValueTween(const Object& owner, int components, ValueGetter get, ValueSetter set, const float* end,
                      float duration) {
    Runtime* rt = runtimeOf(owner);
    TweenSystem* sys = rt ? tweenSystemFor(*rt) : nullptr;
    // Without a runtime or tween system, the callbacks are dropped uncalled.
    if (!sys) return {};
    uint32_t slot = sys->createRecord(TweenKind::Value, &owner, duration);
    TweenRecord& r = TweenSystem::record(slot);
    r.kind = TweenKind::Value;
    r.components = uint8_t(components);
    // At most 4 components fit in to; a Vec3 fills to[0] through to[2].
    for (int i = 0; i < components; ++i) r.to[i] = end[i];
    r.get = std::move(get);
    r.set = std::move(set);
    return TweenSystem::handle(slot);
}

}  // namespace sf::detail
