#pragma once
// Private: turns the set of overlapping trigger pairs found at each step into Enter / Stay /
// Leave events. Pairs are identified by slot, generation and activation of both sides, so a
// destroyed-and-reused slot or a disable/enable cycle between steps is a different pair.
// Both lists are kept sorted, which makes the event order independent of Bullet's pair-cache
// order. Steady state allocates nothing (vectors are reused).
#include <cstdint>
#include <vector>

#include "platform/physics/TriggerEvent.h"

namespace sf::physics::detail {

struct PairSide {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    std::uint32_t activation = 0;
    std::uint64_t user = 0;
};

struct PairRecord {
    PairSide trigger;
    PairSide other;
    bool otherIsTrigger = false;
};

class TriggerTracker {
public:
    void beginStep() { current_.clear(); }
    void add(const PairRecord& pair) { current_.push_back(pair); }
    // Sorts this step's pairs, compares with the previous step's and writes the events.
    void endStep(std::vector<TriggerEvent>& events);
    std::size_t activePairs() const { return previous_.size(); }

private:
    std::vector<PairRecord> previous_;
    std::vector<PairRecord> current_;
};

}  // namespace sf::physics::detail
