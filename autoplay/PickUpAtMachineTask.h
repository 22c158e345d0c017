#pragma once
// Picks up products at a machine's output when a sales desk takes them.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

class PickUpAtMachineTask : public Task {
public:
    const char* name() const override { return "pick up products"; }
    std::optional<Proposal> propose(const View& view) override;
};

}  // namespace sf::autoplay
