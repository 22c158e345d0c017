/*
 * Overrides the spawn rule of the queue: while "firstcustomer" is unsaved the timer's ticks do
 * nothing, and the first frame alone brings a seller.
 */
#include "trade/ProductRecieveDesk.h"

#include "core/PrefKeys.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"

namespace sf::game {

void ProductRecieveDesk::onFirstFrame() {
    QueueDesk::onFirstFrame();
    StartFunction();
}

namespace {
bool hasKey(Runtime& rt, const char* key) {
    PreferenceStore* p = rt.prefs();
    // Without a preference store the key counts as unsaved, so the timer spawns nobody.
    return p && p->hasKey(key);
}
}  // namespace

void ProductRecieveDesk::StartFunction() {
    if (!hasKey(runtime(), PrefKeys::firstcustomer) && hasFreeSlot()) spawnOne();
}

void ProductRecieveDesk::InstantiateCustomer() {
    if (hasKey(runtime(), PrefKeys::firstcustomer) && hasFreeSlot()) spawnOne();
}

}  // namespace sf::game
