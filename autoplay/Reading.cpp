#include "autoplay/Reading.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/ItemController.h"
#include "core/PrefKeys.h"
#include "platform/store/PreferenceStore.h"
#include "platform/world/Collider.h"
#include "player/PlayerStackController.h"
#include "production/AddMaterialToDesk.h"
#include "production/AddMaterialToMachine.h"
#include "production/MachineController.h"

namespace sf::autoplay {

using game::DirtyItems;
using game::IsDirty;

namespace {
const BoxCollider* triggerBox(const SceneObject& station) {
    for (Component* c : station.components()) {
        if (c->destroyPending() || !detail::isKind<BoxCollider>(*c)) continue;
        auto* b = detail::asKind<BoxCollider>(c);
        if (b->isTrigger && b->isActiveAndEnabled()) return b;
    }
    return nullptr;
}
}  // namespace

bool hasTriggerZone(const SceneObject& station) { return triggerBox(station) != nullptr; }

namespace {
Zone zoneOf(const SceneObject& station, const BoxCollider& b) {
    Zone z;
    z.center = station.transformPoint(b.center);
    Vec3 s = station.localScale();
    Vec3 ax = station.right() * (b.size.x * 0.5f * std::fabs(s.x));
    Vec3 az = station.forward() * (b.size.z * 0.5f * std::fabs(s.z));
    z.half = {std::fabs(ax.x) + std::fabs(az.x), std::fabs(ax.z) + std::fabs(az.z)};
    z.valid = true;
    return z;
}

// The zones worked out lately, one per slot by the station's address. A zone is a function of
// the box's centre and size and of the local poses up the station's chain, and a pose version
// counts every change of an object's local pose and of its parent: while the same station has
// a box of the same centre and size and the versions up its chain are the ones seen, its zone
// is the one worked out then. Kept per runtime; a slot another station takes is worked out
// anew.
struct ZoneMemo {
    static constexpr int kSlots = 256;
    static constexpr int kDepth = 8;  // deeper chains are worked out every time
    struct Slot {
        Ref<SceneObject> station;
        Vec3 center, size;
        uint32_t versions[kDepth]{};
        int depth = 0;  // 0: empty
        Zone zone;
    };
    Slot slots[kSlots];
    static size_t slotOf(const SceneObject& o) {
        return size_t((reinterpret_cast<uintptr_t>(&o) >> 4) * 0x9E3779B97F4A7C15ull >> 56) % kSlots;
    }
};

bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

Zone triggerZone(const SceneObject& station) {
    const BoxCollider* b = triggerBox(station);
    if (!b) return {};
    ZoneMemo::Slot& m = station.runtime().local<ZoneMemo>().slots[ZoneMemo::slotOf(station)];
    bool same = m.depth > 0 && m.station.get() == &station && sameBits(m.center, b->center) && sameBits(m.size, b->size);
    int depth = 0;
    for (const SceneObject* o = &station; o && same; o = o->parent(), ++depth)
        same = depth < m.depth && o->poseVersion() == m.versions[depth];
    if (same && depth == m.depth) return m.zone;
    m.zone = zoneOf(station, *b);
    m.station = Ref<SceneObject>(&station);
    m.center = b->center;
    m.size = b->size;
    m.depth = 0;
    int n = 0;
    for (const SceneObject* o = &station; o; o = o->parent(), ++n) {
        if (n == ZoneMemo::kDepth) return m.zone;  // too deep to remember: left empty
        m.versions[n] = o->poseVersion();
    }
    m.depth = n;
    return m.zone;
}

bool insideZone(const Zone& z, Vec3 p, float margin) {
    if (!z.valid) return false;
    return std::fabs(p.x - z.center.x) <= z.half.x - margin && std::fabs(p.z - z.center.z) <= z.half.y - margin;
}

game::PlayerStackController* carryStack(const SceneObject& player) {
    return player.getComponent<game::PlayerStackController>();
}

int countItems(const std::vector<Ref<SceneObject>>& pile, DirtyItems kind, IsDirty state) {
    int n = 0;
    for (const Ref<SceneObject>& r : pile) {
        SceneObject* o = r.get();
        auto* item = o ? o->getComponent<game::ItemController>() : nullptr;
        if (item && item->GetDirty() == kind && item->ISDirty() == state) ++n;
    }
    return n;
}

bool topItem(const std::vector<Ref<SceneObject>>& pile, DirtyItems& kind, IsDirty& state) {
    for (size_t i = pile.size(); i-- > 0;) {
        SceneObject* o = pile[i].get();
        auto* item = o ? o->getComponent<game::ItemController>() : nullptr;
        if (!item) continue;
        kind = item->GetDirty();
        state = item->ISDirty();
        return true;
    }
    return false;
}

int carried(const SceneObject& player, DirtyItems kind, IsDirty state) {
    auto* stack = carryStack(player);
    return stack ? countItems(stack->stackedMaterials, kind, state) : 0;
}

namespace {
bool inTable(DirtyItems kind, IsDirty state, int kinds, int states) {
    return int(kind) >= 0 && int(kind) < kinds && int(state) >= 0 && int(state) < states;
}
}  // namespace

CarriedItems::CarriedItems(const SceneObject& player) {
    auto* stack = carryStack(player);
    if (!stack) return;
    stack_ = &stack->stackedMaterials;
    for (const Ref<SceneObject>& r : *stack_) {
        SceneObject* o = r.get();
        auto* item = o ? o->getComponent<game::ItemController>() : nullptr;
        if (!item) continue;
        const DirtyItems kind = item->GetDirty();
        const IsDirty state = item->ISDirty();
        if (inTable(kind, state, kKinds, kStates)) ++counts_[int(kind)][int(state)];
    }
}

int CarriedItems::count(DirtyItems kind, IsDirty state) const {
    if (inTable(kind, state, kKinds, kStates)) return counts_[int(kind)][int(state)];
    return stack_ ? countItems(*stack_, kind, state) : 0;
}

int carriedInState(const SceneObject& player, IsDirty state) {
    auto* stack = carryStack(player);
    if (!stack) return 0;
    int n = 0;
    for (const Ref<SceneObject>& r : stack->stackedMaterials) {
        SceneObject* o = r.get();
        auto* item = o ? o->getComponent<game::ItemController>() : nullptr;
        if (item && item->ISDirty() == state) ++n;
    }
    return n;
}

int freeSlots(const SceneObject& player) {
    auto* stack = carryStack(player);
    if (!stack) return 0;
    int n = stack->maxStackCount - stack->carriedCount();
    return n > 0 ? n : 0;
}

namespace {
// The machine inputs with a trigger to walk into and a pile to lay on; `wanted` (when given)
// is asked first, as it is cheaper than the trigger and the pile, and only of an input it
// passes are they looked up.
template <class F, class W>
void forStations(Runtime& rt, std::vector<game::AddMaterialToMachine*>& scratch, W&& wanted, F&& fn) {
    // Every use sums or asks whether any station is so: the order does not matter.
    activeComponentsAnyOrder(rt, scratch);
    for (game::AddMaterialToMachine* s : scratch)
        if (wanted(*s) && hasTriggerZone(s->object()) && s->StationMaterials()) fn(*s);
}
auto any = [](const game::AddMaterialToMachine&) { return true; };
}  // namespace

bool machineTakes(Runtime& rt, DirtyItems kind, IsDirty state, bool* starving) {
    ReadingList<game::AddMaterialToMachine*> inputs_;
    auto& inputs = inputs_.items;
    bool takes = false;
    if (starving) *starving = false;
    auto ofKind = [&](game::AddMaterialToMachine& s) { return s.AcceptedKind() == kind && s.AcceptedState() == state; };
    forStations(rt, inputs, ofKind, [&](game::AddMaterialToMachine& s) {
        if (s.StationFull()) return;
        takes = true;
        auto* machine = dynamic_cast<game::MachineController*>(s._machineController.get());
        bool idle = !machine || !machine->isMachineWorking;
        if (starving && idle && s.StationMaterials()->empty()) *starving = true;
    });
    return takes;
}

int machineRoom(Runtime& rt, DirtyItems kind, IsDirty state) {
    ReadingList<game::AddMaterialToMachine*> inputs_;
    auto& inputs = inputs_.items;
    int room = 0;
    auto ofKind = [&](game::AddMaterialToMachine& s) { return s.AcceptedKind() == kind && s.AcceptedState() == state; };
    forStations(rt, inputs, ofKind, [&](game::AddMaterialToMachine& s) {
        int r = s.maxConvertedMaterial - int(s.StationMaterials()->size());
        if (r > 0) room += r;
    });
    return room;
}

int machineInputItems(Runtime& rt) {
    ReadingList<game::AddMaterialToMachine*> inputs_;
    auto& inputs = inputs_.items;
    int n = 0;
    forStations(rt, inputs, any, [&](game::AddMaterialToMachine& s) { n += int(s.StationMaterials()->size()); });
    return n;
}

bool deskTakes(Runtime& rt, DirtyItems kind, IsDirty state) {
    ReadingList<game::AddMaterialToDesk*> desks_;
    auto& desks = desks_.items;
    activeComponentsAnyOrder(rt, desks);
    for (game::AddMaterialToDesk* d : desks)
        if (d->AcceptedKind() == kind && d->AcceptedState() == state && hasTriggerZone(d->object())) return true;
    return false;
}

int balance(Runtime& rt) { return rt.prefs() ? rt.prefs()->getInt(game::PrefKeys::Score) : 0; }

}  // namespace sf::autoplay
