#pragma once
// Lays carried items on the input of the machine that accepts their kind and state, while it has
// room; most urgent when the carry stack is full or the machine is about to run dry.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

class UnloadAtMachineTask : public Task {
public:
    const char* name() const override { return "unload at machine"; }
    std::optional<Proposal> propose(const View& view) override;
};

}  // namespace sf::autoplay
