#pragma once
// What the pick-up and drop-off stations need from the components that own their piles and
// from a worker's carry stack. The buying spot, the machine, the selling component and the
// worker's carry stack implement these; a station finds them on its object or a parent (a
// worker's on the body that entered). Where none is found the station has nothing to take
// from or to fill, and does nothing.
#include <vector>

#include "platform/scene/SceneObject.h"

namespace sf::game {

class StackSystem;

// The buying spot of the receiving desk: it lays bought items on the receiving pile.
class IReceivingPile {
public:
    virtual ~IReceivingPile() = default;
    virtual StackSystem* ReceivingStackSystem() = 0;
};

// A processing machine: its input pile's item list and its output pile's layout.
class IMachinePiles {
public:
    virtual ~IMachinePiles() = default;
    virtual std::vector<Ref<SceneObject>>& ConvertedMaterials() = 0;
    virtual StackSystem* OutputStackSystem() = 0;
};

// The selling component of the sales desk: the sales pile's item list.
class ISalesPile {
public:
    virtual ~ISalesPile() = default;
    virtual std::vector<Ref<SceneObject>>& ProductsToSell() = 0;
};

// The owner `link` names, an I: while the link is empty it is looked for on `from` and its
// parents. Null where there is none.
template <class I>
I* linkedAbove(SceneObject& from, Ref<Component>& link) {
    if (!link)
        if (I* found = from.getComponentInParent<I>()) link = dynamic_cast<Component*>(found);
    return dynamic_cast<I*>(link.get());
}

// A hired worker's carry stack (slots without a pallet variant).
class IWorkerStack {
public:
    virtual ~IWorkerStack() = default;
    virtual std::vector<Ref<SceneObject>>& WorkerStackedMaterials() = 0;
    virtual int WorkerMaxStackCount() const = 0;
    // Slot `index` of the worker's slot list, nullptr if there is none.
    virtual SceneObject* WorkerSlot(int index) const = 0;
    virtual void StackPositionHandler() = 0;
};

}  // namespace sf::game
