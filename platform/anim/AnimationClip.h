#pragma once
// An animation clip: a length, a loop flag, events that call operations on the animator's
// object at clip times, and keyframe tracks that move child objects.
//
// Content form (a data asset):
//   {"type": "AnimationClip", "length": 1.5, "loop": false,
//    "events": [{"time": 0.75, "operation": "PressFinished"},
//               {"time": 0.2, "operation": "SetSpeed", "floatArgument": 2}],
//    "tracks": [{"path": "Lid", "property": "LocalEulerAngles",
//                "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.5, "value": [-90, 0, 0]}]}]}
//
// Times are in seconds of clip time, 0..length. An event's argument is taken from the field
// matching the argument kind of the operation it reaches: floatArgument for a float,
// intArgument for an int or a bool (non-zero is true), stringArgument for a string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeInfo.h"

namespace sf {

enum class AnimTrackProperty : int32_t { LocalPosition, LocalEulerAngles, LocalScale };

template <>
struct EnumNames<AnimTrackProperty> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"LocalPosition", 0}, {"LocalEulerAngles", 1}, {"LocalScale", 2}};
    }
};

struct AnimKey {
    float time = 0;  // seconds of clip time
    Vec3 value;      // metres, degrees or scale factors, after the track's property
    static void describe(TypeBuilder<AnimKey>& t);
};

struct AnimTrack {
    // Object animated, by names relative to the animator's object ("" or "." is the object
    // itself, "Arm/Hand" a grandchild).
    std::string path;
    AnimTrackProperty property = AnimTrackProperty::LocalPosition;
    std::vector<AnimKey> keys;  // in time order; linear between keys, held before and after
    static void describe(TypeBuilder<AnimTrack>& t);

    // The value at a clip time. An empty track gives zero.
    Vec3 sample(float time) const;
    // The same value, the search for the keys around `time` starting at `hint` (kept by the
    // caller from call to call; any value is safe): a clip played forwards finds them there on
    // almost every frame. Only for keys in time order (as an animator graph sorts them).
    Vec3 sample(float time, uint32_t& hint) const {
        const size_t i = hint;
        // Strictly between the two keys, so that no key of the same time could be the answer.
        if (i > 0 && i < keys.size() && keys[i - 1].time < time && time < keys[i].time)
            return lerpKeys(keys[i - 1], keys[i], time);
        return find(time, hint);
    }

    // One component of that value (0, 1, 2 for x, y, z), the same bits as sample(time, hint)[c].
    float sample(int c, float time, uint32_t& hint) const {
        const size_t i = hint;
        if (i > 0 && i < keys.size() && keys[i - 1].time < time && time < keys[i].time) {
            const AnimKey& a = keys[i - 1];
            const AnimKey& b = keys[i];
            float u = (time - a.time) / (b.time - a.time);
            return a.value[c] * (1 - u) + b.value[c] * u;
        }
        return find(time, hint)[c];
    }

private:
    // Between keys a and b, for a.time < time < b.time. This form lands exactly on the key
    // values at u = 0 and u = 1.
    static Vec3 lerpKeys(const AnimKey& a, const AnimKey& b, float time) {
        float u = (time - a.time) / (b.time - a.time);
        return a.value * (1 - u) + b.value * u;
    }
    Vec3 find(float time, uint32_t& hint) const;
};

struct AnimEvent {
    float time = 0;         // seconds of clip time
    std::string operation;  // called on every component of the animator's object that has it
    float floatArgument = 0;
    int32_t intArgument = 0;
    std::string stringArgument;
    static void describe(TypeBuilder<AnimEvent>& t);
};

class AnimationClip : public Asset {
public:
    float length = 1;  // seconds; <= 0 makes a clip that ends as soon as it starts
    bool loop = false;
    std::vector<AnimEvent> events;  // any order; fired in time order
    std::vector<AnimTrack> tracks;
    static void describe(TypeBuilder<AnimationClip>& t);
};

}  // namespace sf
