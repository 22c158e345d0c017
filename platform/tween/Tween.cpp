/*
 * Implements the tween handle as a slot and serial looked up again on every call, so a stale
 * handle finds no record and the call does nothing. Setters write to the record, which the tween
 * system reads in its next step. While a plain transform tween plays, the system steps it from a
 * copy in its active list, so setters for copied values first go through changing.
 */
#include "platform/tween/Tween.h"

#include <algorithm>

#include "platform/tween/TweenSystem.h"
#include "platform/tween/detail/TweenRecord.h"

namespace sf {

using detail::TweenKind;
using detail::TweenPool;
using detail::TweenRecord;

namespace {
TweenRecord* live(uint32_t slot, uint32_t serial) {
    TweenRecord* r = TweenPool::get().resolve(slot, serial);
    return r && !r->dead ? r : nullptr;
}
// The same, for a change: the record takes back what the frame's step held for it.
TweenRecord* changing(uint32_t slot, uint32_t serial) {
    TweenRecord* r = live(slot, serial);
    // A fast entry holds its own ease, delay, loops and elapsed time. Settling copies the elapsed
    // time back and makes the next step read the record; without it the change would go unseen.
    if (r) r->system->settle(slot);
    return r;
}
}  // namespace

std::vector<std::pair<std::string, int>> EnumNames<LoopType>::values() {
    return {{"Restart", int(LoopType::Restart)}, {"Yoyo", int(LoopType::Yoyo)}, {"Incremental", int(LoopType::Incremental)}};
}

bool Tween::isActive() const {
    TweenRecord* r = live(slot_, serial_);
    return r && !r->finished && (r->owner.empty() || r->owner.get() != nullptr);
}

void Tween::kill(bool complete) {
    if (TweenRecord* r = live(slot_, serial_)) r->system->kill(slot_, complete);
}

Tween& Tween::onComplete(TweenCallback fn) {
    // A Callback record keeps its appended function in onComplete, so replacing it would lose that
    // function.
    if (TweenRecord* r = live(slot_, serial_); r && r->kind != TweenKind::Callback) r->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::onUpdate(TweenCallback fn) {
    // Fast entries never call onUpdate; settling returns the tween to the record, and promote
    // leaves it there while a callback is set.
    if (TweenRecord* r = changing(slot_, serial_)) r->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::setEase(Ease ease) {
    if (TweenRecord* r = changing(slot_, serial_)) r->ease = ease;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    // Elapsed time includes the delay, so a change during play shifts the position: at 0.3 s
    // elapsed, raising the delay from 0 to 0.1 moves the play time back to 0.2.
    if (TweenRecord* r = changing(slot_, serial_)) r->delay = std::max(0.f, seconds);
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    if (TweenRecord* r = changing(slot_, serial_)) {
        // Any negative count becomes -1 (endless) and 0 becomes 1, so playLength never sees zero
        // loops.
        r->loops = loops < 0 ? -1 : std::max(1, loops);
        r->loopType = r->kind == TweenKind::Sequence ? LoopType::Restart : type;
    }
    return *this;
}

Tween& Tween::setRelative(bool relative) {
    // begin adds the start value into `to` just once, so the flag has no use after that and is
    // left alone.
    if (TweenRecord* r = live(slot_, serial_); r && !r->started) r->relative = relative;
    return *this;
}

Tween& Tween::setDuration(float seconds) {
    // A sequence's length comes from its children; layout would overwrite a value set here.
    if (TweenRecord* r = changing(slot_, serial_); r && r->kind != TweenKind::Sequence) r->setDuration(seconds);
    return *this;
}

Tween& Tween::apply(const TweenSettings& s) {
    setDuration(s.duration);
    setEase(s.ease);
    setDelay(s.delay);
    return setLoops(s.loops, s.loopType);
}

float Tween::duration() const {
    TweenRecord* r = live(slot_, serial_);
    if (!r) return 0;
    // Before the start no length has been stored yet, so the timeline is laid out now. This also
    // writes the children's start times and turns endless children into one loop.
    if (r->kind == TweenKind::Sequence && !r->started) return float(r->system->layout(slot_));
    return float(r->duration);
}

}  // namespace sf
