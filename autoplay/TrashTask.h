#pragma once
// Throws away what cannot be used: when everything carried is of a kind and state that no
// machine input and no sales desk on the floor takes (so it would be carried for ever), walks
// into the trash can and stands there until the stack is empty. Items some station takes are
// never thrown: they are unloaded first by the other work.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

class TrashTask : public Task {
public:
    const char* name() const override { return "trash"; }
    std::optional<Proposal> propose(const View& view) override;
};

// Whether the player carries something and no active station takes any of it.
bool carryingOnlyStranded(Runtime& rt, const SceneObject& player);

}  // namespace sf::autoplay
