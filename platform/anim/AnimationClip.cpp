/*
 * Names the fields of the clip records for content and reads a track's value at a given time. Both
 * sample and find clamp to the end keys and interpolate between neighbours; the keys must be in
 * ascending time order for the search to work.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

namespace sf {

void AnimKey::describe(TypeBuilder<AnimKey>& t) {
    t.field<&AnimKey::time>("time");
    t.field<&AnimKey::value>("value");
}

void AnimTrack::describe(TypeBuilder<AnimTrack>& t) {
    t.field<&AnimTrack::path>("path");
    t.field<&AnimTrack::property>("property");
    t.field<&AnimTrack::keys>("keys");
}

void AnimEvent::describe(TypeBuilder<AnimEvent>& t) {
    t.field<&AnimEvent::time>("time");
    t.field<&AnimEvent::operation>("operation");
    t.field<&AnimEvent::floatArgument>("floatArgument");
    t.field<&AnimEvent::intArgument>("intArgument");
    t.field<&AnimEvent::stringArgument>("stringArgument");
}

void AnimationClip::describe(TypeBuilder<AnimationClip>& t) {
    t.field<&AnimationClip::length>("length");
    t.field<&AnimationClip::loop>("loop");
    t.field<&AnimationClip::events>("events");
    t.field<&AnimationClip::tracks>("tracks");
}

Vec3 AnimTrack::sample(float time) const {
    uint32_t hint = 0;
    return find(time, hint);
}

// hint is written only when two keys are blended, and then holds the later key's index; otherwise
// it is left as it was.
Vec3 AnimTrack::find(float time, uint32_t& hint) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // First key later than time; the one before it is at or before time.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimKey& k) { return t < k.time; });
    // The end checks above ensure a key on both sides. With keys at 0, 1 and 2, time 1.5 gives b
    // at 2 and a at 1.
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    if (time == a.time || b.time <= a.time) return a.value;
    hint = uint32_t(it - keys.begin());
    return lerpKeys(a, b, time);
}

}  // namespace sf
