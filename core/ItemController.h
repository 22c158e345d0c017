#pragma once
// On every item object: its kind and whether it is dirty (bought) or clean (processed).
// A processed product is another object whose template says clean; nothing changes these.
#include "core/Interfaces.h"
#include "platform/scene/Component.h"

namespace sf::game {

class ItemController : public Component, public IItemType {
public:
    DirtyItems currentItem = DirtyItems::item1;
    IsDirty isDirty = IsDirty::dirty;

    DirtyItems GetDirty() const override { return currentItem; }
    IsDirty ISDirty() const override { return isDirty; }

    static void describe(TypeBuilder<ItemController>& t) {
        t.field<&ItemController::currentItem>("currentItem");
        t.field<&ItemController::isDirty>("isDirty");
    }
};

}  // namespace sf::game
