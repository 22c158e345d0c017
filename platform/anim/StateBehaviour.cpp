/*
 * Keeps one process-wide map from behaviour name to factory, which registration fills and creation
 * looks up.
 */
#include "platform/anim/StateBehaviour.h"

#include <map>

namespace sf {

namespace {
std::map<std::string, StateBehaviourFactory, std::less<>>& factories() {
    // Built on the first call, so a registration during static initialisation already finds the
    // map.
    static std::map<std::string, StateBehaviourFactory, std::less<>> f;
    return f;
}
}  // namespace

void registerStateBehaviourFactory(std::string name, StateBehaviourFactory factory) {
    factories()[std::move(name)] = std::move(factory);
}

std::unique_ptr<StateBehaviour> createStateBehaviour(std::string_view name) {
    auto& f = factories();
    auto it = f.find(name);
    if (it == f.end() || !it->second) return nullptr;
    return it->second();
}

}  // namespace sf
