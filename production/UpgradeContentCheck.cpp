/*
 * Walks the scene's object trees depth first and returns the first broken rule as a SceneFault, or
 * nullopt when none is found. Each object's own stations are tested before its children. One
 * Walker serves all the roots, because a machine station's name has to be unique across the whole
 * scene and not just within one tree.
 */
#include "production/UpgradeContentCheck.h"

#include <map>
#include <string>

#include "platform/ui/Button.h"
#include "player/UpgradeCharacterSystem.h"
#include "production/MachineController.h"
#include "production/MachineUpgradeUIOpener.h"

namespace sf::game {

namespace {

// The state of one check. The map holds plain pointers to stations, so it must not outlive the
// scene objects being walked.
struct Walker {
    std::map<std::string, const MachineUpgradeUIOpener*> names;

    // A label at the root of the scene has no parent and gets the same fault as one whose parent
    // lacks a Button. The link itself is tested first because the second message needs the label's
    // path.
    static std::optional<SceneFault> label(const Component* station, const char* field, const TextLabel* l) {
        if (!l) return SceneFault{station, field, std::string("the upgrade station has no ") + field};
        const SceneObject* parent = l->object().parent();
        if (!parent || !parent->getComponent<Button>())
            return SceneFault{station, field,
                              "the parent of \"" + l->object().path() + "\" (" + field + ") carries no Button"};
        return std::nullopt;
    }
    // The search starts at the object itself, so a station placed directly on the machine counts
    // too.
    static const MachineController* machineAbove(const SceneObject& o) {
        for (const SceneObject* p = &o; p; p = p->parent())
            if (const auto* m = p->getComponent<MachineController>()) return m;
        return nullptr;
    }

    std::optional<SceneFault> character(const UpgradeCharacterSystem& s) {
        if (auto f = label(&s, "moneyTxtSpeed", s.moneyTxtSpeed.get())) return f;
        if (auto f = label(&s, "moneyTxtCapasity", s.moneyTxtCapasity.get())) return f;
        if (!s.uiOpen) return SceneFault{&s, "uiOpen", "the character upgrade station has no panel"};
        if (!s.sliderSpeed) return SceneFault{&s, "sliderSpeed", "the character upgrade station has no speed bar"};
        if (!s.sliderCapacity)
            return SceneFault{&s, "sliderCapacity", "the character upgrade station has no capacity bar"};
        return std::nullopt;
    }

    std::optional<SceneFault> machine(const MachineUpgradeUIOpener& s) {
        const std::string& name = s.machine_upgrade_name;
        if (name.empty())
            return SceneFault{&s, "machine_upgrade_name", "the machine upgrade station has no machine_upgrade_name"};
        // Empty names have been turned away by now and never enter the map. emplace keeps an
        // existing entry, so when two stations share a name the fault is reported on the later one
        // and its message gives the path of the first.
        auto [it, fresh] = names.emplace(name, &s);
        if (!fresh)
            return SceneFault{&s, "machine_upgrade_name",
                              "the machine_upgrade_name \"" + name + "\" is also used by \"" +
                                  it->second->object().path() + "\""};
        // A filled link is enough by itself; the parents are searched only when it is empty.
        if (!s.machineController && !machineAbove(s.object()))
            return SceneFault{&s, "machineController", "the machine upgrade station is on no machine"};
        if (!s.uiSection) return SceneFault{&s, "uiSection", "the machine upgrade station has no panel"};
        if (auto f = label(&s, "moneyTxtSpeed", s.moneyTxtSpeed.get())) return f;
        if (auto f = label(&s, "moneyTxtCapasity", s.moneyTxtCapasity.get())) return f;
        if (auto f = label(&s, "Level_TxtSpeed", s.Level_TxtSpeed.get())) return f;
        if (auto f = label(&s, "Level_TxtCapasity", s.Level_TxtCapasity.get())) return f;
        return std::nullopt;
    }

    // A fault returns straight up through the recursion, so one walk reports one fault even if the
    // scene holds several.
    std::optional<SceneFault> visit(const SceneObject& o) {
        if (const auto* s = o.getComponent<UpgradeCharacterSystem>())
            if (auto f = character(*s)) return f;
        if (const auto* s = o.getComponent<MachineUpgradeUIOpener>())
            if (auto f = machine(*s)) return f;
        for (const SceneObject* c : o.children())
            if (auto f = visit(*c)) return f;
        return std::nullopt;
    }
};

}  // namespace

// An empty root list yields nullopt. The walker is created per call, so names from one scene do
// not clash with those of the next.
std::optional<SceneFault> checkUpgradeStations(const std::vector<SceneObject*>& roots) {
    Walker w;
    for (const SceneObject* o : roots)
        if (auto f = w.visit(*o)) return f;
    return std::nullopt;
}

}  // namespace sf::game
