#pragma once
// Content's way to put screen feedback where money or a reward changes hands: designer-wired
// event lists (a zone's purchase, a prize's claim, a button) call its operations, which raise
// the feedback events at this object's place.
//   PlayVFX()          raises Events::SpawnVFXForUIEvent(vfxTag, here, vfxScale)
//   SpawnMoney(amount) raises Events::SpawnMoneyEvent(here, amount): the amount is paid into
//                      the wallet as the notes arrive
// "Here" is this object: for the effect, where it is seen on the boot interface (an element of
// any canvas, or a shop object through the camera); for the money, the point of the shop where
// it is seen (a shop object's own position), so the notes start at the button that paid.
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
