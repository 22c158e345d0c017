#pragma once
// What a person sees on the screen, read from the scene: where a station's zone lies, what the
// player carries, what the wallet shows. Reading only: nothing here changes the scene.
#include <algorithm>
#include <vector>

#include "core/Enums.h"
#include "platform/math/Math.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {
class PlayerStackController;
}

namespace sf::autoplay {

// The floor area of a station's trigger box: world centre and half extents along world x and z
// (the box's own rotation is taken as a quarter turn at most, which is how stations are placed).
struct Zone {
    Vec3 center;
    Vec2 half;
    bool valid = false;
};

// The first enabled trigger box on the object; an invalid zone when there is none (a station
// whose trigger is switched off does nothing for a person either).
Zone triggerZone(const SceneObject& station);
// Whether triggerZone would be valid, without working out where the zone lies.
bool hasTriggerZone(const SceneObject& station);
// Whether a point lies inside the zone shrunk by `margin` (negative: grown).
bool insideZone(const Zone& z, Vec3 p, float margin = 0);

// The player's carry stack, or nullptr.
game::PlayerStackController* carryStack(const SceneObject& player);
// Carried items of this kind and state.
int carried(const SceneObject& player, game::DirtyItems kind, game::IsDirty state);
int carriedInState(const SceneObject& player, game::IsDirty state);
// The same counts for a look over many stations: the carry stack is read once.
class CarriedItems {
public:
    explicit CarriedItems(const SceneObject& player);
    int count(game::DirtyItems kind, game::IsDirty state) const;

private:
    static constexpr int kKinds = 6, kStates = 2;  // the kinds and states content names
    int counts_[kKinds][kStates] = {};
    const std::vector<Ref<SceneObject>>* stack_ = nullptr;  // counted again for any other
};
// Free carry slots (0 without a carry stack).
int freeSlots(const SceneObject& player);
// Items on a pile list whose kind and state match.
int countItems(const std::vector<Ref<SceneObject>>& pile, game::DirtyItems kind, game::IsDirty state);
// The kind and state of the top item of a pile; false when the pile is empty or unreadable.
bool topItem(const std::vector<Ref<SceneObject>>& pile, game::DirtyItems& kind, game::IsDirty& state);

// Whether some machine's input takes items of this kind and state and has room; `starving`
// (optional) tells whether such a machine has nothing left to process (empty input, idle).
bool machineTakes(Runtime& rt, game::DirtyItems kind, game::IsDirty state, bool* starving = nullptr);
// Whether some sales desk's drop-off takes items of this kind and state.
bool deskTakes(Runtime& rt, game::DirtyItems kind, game::IsDirty state);
// Items waiting in every machine input.
int machineInputItems(Runtime& rt);
// Free input places over the machines that take this kind and state.
int machineRoom(Runtime& rt, game::DirtyItems kind, game::IsDirty state);

// The wallet as the money counter shows it.
int balance(Runtime& rt);

// A list for one reading of the scene: it borrows a kept buffer and gives it back when it
// goes, so the autoplayer reads the scene every frame without the heap.
// It asks for room for 64, so that it is handed a reading list's buffer rather than a
// scene object's short one.
template <class T>
struct ReadingList : detail::SpareVector<T> {
    ReadingList() : detail::SpareVector<T>(64) {}
};

// Every active, enabled component of type T in the scene, in no particular order: the first T
// on each active object, when that one is active and enabled. A reading whose answer depends
// on the order asks Runtime::inSceneOrder only where it does (between equal proposals: see
// StationOffers), which spares a sort of the whole list.
template <class T>
void activeComponentsAnyOrder(Runtime& rt, std::vector<T*>& out) {
    out.clear();
    rt.activeComponentsOf<T>(out);
    std::erase_if(out, [](T* c) {
        const SceneObject& o = c->object();
        return !o.activeInHierarchy() || o.template getComponent<T>() != c || !c->isActiveAndEnabled();
    });
}

// Distance along the floor, ignoring height.
inline float floorDistance(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace sf::autoplay
