/*
 * Builds timelines by linking child records into a sequence record that the tween system later
 * lays out and plays. Children start as ordinary top-level records; addToSequence takes them off
 * the active list, so they step only through their parent. Start times are not set here: layout
 * derives them from the order and placement of the children.
 */
#include "platform/tween/Sequence.h"

#include "platform/tween/TweenSystem.h"
#include "platform/tween/detail/TweenRecord.h"

namespace sf {

using detail::TweenKind;
using detail::TweenPool;
using detail::TweenRecord;

namespace {
TweenRecord* liveSequence(uint64_t id) {
    TweenRecord* r = TweenPool::get().resolve(uint32_t(id & 0xffffffffu), uint32_t(id >> 32));
    // fromId wraps any id, a plain tween's included, so the kind is checked as well as the serial.
    return r && !r->dead && r->kind == TweenKind::Sequence ? r : nullptr;
}
}  // namespace

Sequence& Sequence::append(Tween tween) {
    TweenRecord* q = liveSequence(id());
    TweenRecord* c = TweenPool::get().resolve(uint32_t(tween.id() & 0xffffffffu), uint32_t(tween.id() >> 32));
    if (!c || c->dead) return *this;
    // A sequence that is gone (or none) takes nothing; its would-be children must not play
    // on their own.
    if (!q) {
        tween.kill();
        return *this;
    }
    q->system->addToSequence(slot_, uint32_t(tween.id() & 0xffffffffu), false);
    return *this;
}

Sequence& Sequence::join(Tween tween) {
    TweenRecord* q = liveSequence(id());
    TweenRecord* c = TweenPool::get().resolve(uint32_t(tween.id() & 0xffffffffu), uint32_t(tween.id() >> 32));
    if (!c || c->dead) return *this;
    if (!q) {
        tween.kill();
        return *this;
    }
    // A join starts with the last appended item, intervals included: after a 0.4 s tween and
    // appendInterval(0.1f) it starts at 0.4, not at 0.
    q->system->addToSequence(slot_, uint32_t(tween.id() & 0xffffffffu), true);
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    if (TweenRecord* q = liveSequence(id())) {
        uint32_t s = q->system->createRecord(TweenKind::Interval, nullptr, seconds);
        q->system->addToSequence(slot_, s, false);
    }
    return *this;
}

Sequence& Sequence::appendCallback(TweenCallback fn) {
    if (TweenRecord* q = liveSequence(id())) {
        uint32_t s = q->system->createRecord(TweenKind::Callback, nullptr, 0);
        // With zero length the record is done in the first step that reaches it, and finish then
        // runs fn. It is stored directly because Tween::onComplete refuses Callback records.
        TweenSystem::record(s).onComplete = std::move(fn);
        q->system->addToSequence(slot_, s, false);
    }
    return *this;
}

namespace {
Sequence startSequence(Runtime* rt, const Object* owner) {
    TweenSystem* sys = rt ? detail::tweenSystemFor(*rt) : nullptr;
    if (!sys) return {};
    uint32_t s = sys->createRecord(TweenKind::Sequence, owner, 0);
    return Sequence::fromId(TweenSystem::handle(s).id());
}
}  // namespace

Sequence makeSequence(const Object& owner) { return startSequence(detail::runtimeOf(owner), &owner); }
Sequence makeSequence(Runtime& rt) { return startSequence(&rt, nullptr); }

}  // namespace sf
