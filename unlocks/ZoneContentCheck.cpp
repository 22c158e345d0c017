/*
 * Walks the object trees depth first and stops at the first zone whose save key is empty or
 * already taken. One map serves all roots, so clashes between separate trees are found too.
 */
#include "unlocks/ZoneContentCheck.h"

#include <map>
#include <string>

#include "unlocks/BuyZone.h"

namespace sf::game {

namespace {

std::optional<SceneFault> check(const SceneObject& o, std::map<std::string, const SceneObject*>& seen) {
    for (const Component* c : o.components()) {
        const auto* zone = dynamic_cast<const BuyZone*>(c);
        if (!zone) continue;
        if (zone->saveName.empty())
            return SceneFault{zone, "saveName", "the zone \"" + o.path() + "\" has no saveName"};
        // emplace leaves an existing entry untouched, so for two zones with one key the fault is
        // raised on the later one and names the earlier one as owner.
        auto [it, fresh] = seen.emplace(zone->saveName, &o);
        if (!fresh)
            return SceneFault{zone, "saveName",
                              "the zone \"" + o.path() + "\" has the saveName \"" + zone->saveName + "\" of \"" +
                                  it->second->path() + "\""};
    }
    for (const SceneObject* child : o.children())
        if (auto fault = check(*child, seen)) return fault;
    return std::nullopt;
}

}  // namespace

std::optional<SceneFault> checkZoneKeys(const std::vector<SceneObject*>& roots) {
    std::map<std::string, const SceneObject*> seen;
    for (const SceneObject* o : roots)
        if (auto fault = check(*o, seen)) return fault;
    return std::nullopt;
}

}  // namespace sf::game
