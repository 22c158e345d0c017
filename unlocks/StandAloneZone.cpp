/*
 * Sends the bought check and a finished payment through one guarded unlock, so overlapping
 * requests start a single routine.
 */
#include "unlocks/StandAloneZone.h"

namespace sf::game {

void StandAloneZone::CheckIfAlreadyBuy() {
    if (Bought()) Unlock();
}

void StandAloneZone::Unlock() {
    if (unlocking_) return;
    unlocking_ = true;
    startRoutine(PlaceActivateWithScale());
}

void StandAloneZone::Complete() {
    RecordPurchase();
    Unlock();
    HideCanvases();
}

}  // namespace sf::game
