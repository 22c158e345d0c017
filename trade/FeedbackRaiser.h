#pragma once
// Content's way to put screen feedback where money or a reward changes hands: designer-wired
// event lists (a zone's purchase, a prize's claim, a button) call its operations, which raise
// the feedback events at this object's place.
//   PlayVFX()          raises Events::SpawnVFXForUIEvent(vfxTag, here, vfxScale)
//   SpawnMoney(amount) raises Events::SpawnMoneyEvent(here, amount): the amount is paid into
//                      the wallet as the notes arrive
// "Here" is this object's position: as it is for an interface element, or where a shop object
// is seen on the interface for the effect.
#include <string>

#include "platform/scene/Component.h"

namespace sf::game {

class FeedbackRaiser : public Component {
public:
    std::string vfxTag;  // pool tag of the effect
    float vfxScale = 1;

    void PlayVFX();
    void SpawnMoney(float amount);

    static void describe(TypeBuilder<FeedbackRaiser>& t);
};

}  // namespace sf::game
