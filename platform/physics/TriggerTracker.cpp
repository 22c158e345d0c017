/*
 * Compares the sorted pairs of two consecutive steps and writes one event per distinct pair. The
 * caller runs beginStep(), then add() for each overlapping pair, then endStep(), which keeps the
 * list for the next comparison.
 */
#include "platform/physics/TriggerTracker.h"

#include <algorithm>
#include <tuple>

namespace sf::physics::detail {

namespace {

// User values and otherIsTrigger are not part of a pair's identity. The tuple refers into p, so it
// must not outlive it.
auto key(const PairRecord& p) {
    return std::tie(p.trigger.index, p.other.index, p.trigger.generation, p.other.generation,
                    p.trigger.activation, p.other.activation);
}

bool less(const PairRecord& a, const PairRecord& b) { return key(a) < key(b); }
bool same(const PairRecord& a, const PairRecord& b) { return key(a) == key(b); }

TriggerEvent makeEvent(TriggerPhase phase, const PairRecord& p) {
    TriggerEvent e;
    e.phase = phase;
    e.trigger = ColliderId::make(p.trigger.index, p.trigger.generation);
    e.other = ColliderId::make(p.other.index, p.other.generation);
    e.triggerUser = p.trigger.user;
    e.otherUser = p.other.user;
    e.otherIsTrigger = p.otherIsTrigger;
    return e;
}

}  // namespace

void TriggerTracker::endStep(std::vector<TriggerEvent>& events) {
    events.clear();
    std::sort(current_.begin(), current_.end(), less);
    // Bullet's pair cache holds each pair once; guard anyway so a duplicate cannot turn into
    // a second Enter.
    current_.erase(std::unique(current_.begin(), current_.end(), same), current_.end());

    auto prev = previous_.begin();
    auto cur = current_.begin();
    // Merges both lists: previous {A, B} and current {B, C} give Leave A, Stay B, Enter C.
    while (prev != previous_.end() || cur != current_.end()) {
        if (cur == current_.end() || (prev != previous_.end() && less(*prev, *cur))) {
            events.push_back(makeEvent(TriggerPhase::Leave, *prev++));
        } else if (prev == previous_.end() || less(*cur, *prev)) {
            events.push_back(makeEvent(TriggerPhase::Enter, *cur++));
        } else {
            events.push_back(makeEvent(TriggerPhase::Stay, *cur++));
            ++prev;
        }
    }
    // current_ now holds the older pairs until beginStep() clears them.
    previous_.swap(current_);
}

}  // namespace sf::physics::detail
