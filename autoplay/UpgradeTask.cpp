#include "autoplay/UpgradeTask.h"

#include <algorithm>
#include <limits>

#include "player/PlayerMovement.h"
#include "player/PlayerStackController.h"
#include "player/UpgradeCharacterSystem.h"
#include "production/MachineUpgradeUIOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"

namespace sf::autoplay {

namespace {
// Between buying and unloading: done on the way, not before urgent carrying.
constexpr float kPriority = 47;
// The panel slides in over 0.15 s after the player walks in.
constexpr double kPanelOpens = 0.3;

Button* buttonOf(TextLabel* label) {
    SceneObject* parent = label ? label->object().parent() : nullptr;
    return parent ? parent->getComponent<Button>() : nullptr;
}

// One line worth buying at a station: its button and what the report calls it.
struct Choice {
    Component* station = nullptr;
    Button* button = nullptr;
    const char* line = "";
    int level = 0;  // before the purchase
    int price = 0;
};

// The least a line below the top costs at a kind of station (a price of 0 is never bought).
template <class S>
int cheapestLine() {
    int cheapest = std::numeric_limits<int>::max();
    for (int level = 0; level < S::kTopLevel; ++level)
        if (const int price = S::MoneyToBuy(level); price > 0) cheapest = std::min(cheapest, price);
    return cheapest;
}

// Whether station a comes before station b in the order the stations are looked at: the
// characters' stations before the machines', each kind in scene order.
bool lookedAtBefore(Runtime& rt, Component* a, bool aMachine, Component* b, bool bMachine) {
    if (aMachine != bMachine) return bMachine;
    return rt.inSceneOrder(a->object(), b->object());
}

// The best line to buy now at each kind of station, by gain for the money: of equal ratios the
// one looked at first (the characters' stations, then the machines', each in scene order, the
// speed line before the capacity line). The stations are read in no particular order and that
// order is asked only between lines of equal ratio.
std::optional<Choice> bestChoice(const View& view, Component* only = nullptr) {
    const double income = view.autoplayer ? view.autoplayer->shopIncomePerMinute() : 0;
    // Nothing pays back without an income, and a kind of station whose every line costs more
    // than the wallet holds need not be read.
    if (!(income > 0)) return std::nullopt;
    const int wallet = balance(view.rt);
    using U = game::UpgradeCharacterSystem;
    using M = game::MachineUpgradeUIOpener;
    std::optional<Choice> best;
    double bestRatio = 0;
    bool bestMachine = false;
    // The button is looked up only for the line chosen.
    auto consider = [&](Component* station, bool machine, TextLabel* label, const char* line, int level, int top,
                        int price, double gain) {
        if (only && station != only) return;
        if (level >= top || price > wallet || !UpgradeTask::worthBuying(price, gain, income)) return;
        double ratio = gain / double(price);
        if (best && ratio < bestRatio) return;
        // An equal ratio wins only from a station looked at before (a station's own lines are
        // looked at speed first, so its capacity line never wins a tie with its speed line).
        if (best && ratio == bestRatio &&
            (station == best->station || !lookedAtBefore(view.rt, station, machine, best->station, bestMachine)))
            return;
        best = Choice{station, buttonOf(label), line, level, price};
        bestRatio = ratio;
        bestMachine = machine;
    };
    ReadingList<game::UpgradeCharacterSystem*> characters;
    if (wallet >= cheapestLine<U>()) activeComponentsAnyOrder(view.rt, characters.items);
    auto* stack = carryStack(view.player);
    auto* movement = view.player.getComponent<game::PlayerMovement>();
    for (auto* c : characters.items) {
        int s = c->SpeedLevel(), k = c->CapacityLevel();
        if (movement)
            consider(c, false, c->moneyTxtSpeed.get(), "speed", s, U::kTopLevel, U::MoneyToBuy(s),
                     UpgradeTask::walkingSpeedGain(movement->speed + movement->upgrade_speed));
        if (stack)
            consider(c, false, c->moneyTxtCapasity.get(), "capacity", k, U::kTopLevel, U::MoneyToBuy(k),
                     UpgradeTask::capacityGain(stack->maxStackCount));
    }
    if (wallet < cheapestLine<M>()) return best;
    ReadingList<game::MachineUpgradeUIOpener*> machines;
    activeComponentsAnyOrder(view.rt, machines.items);
    const int n = std::max<int>(1, int(machines.items.size()));
    for (auto* m : machines.items) {
        int s = m->SpeedLevel(), k = m->CapacityLevel();
        consider(m, true, m->Level_TxtSpeed.get(), "speed", s, M::kTopLevel, M::MoneyToBuy(s),
                 UpgradeTask::machineSpeedGain(s, n));
        consider(m, true, m->Level_TxtCapasity.get(), "capacity", k, M::kTopLevel, M::MoneyToBuy(k),
                 UpgradeTask::machineCapacityGain(n));
    }
    return best;
}

// The character's station, or the machine's key suffix (unique in the game).
std::string stationName(Component* station) {
    if (auto* m = dynamic_cast<game::MachineUpgradeUIOpener*>(station)) return m->machine_upgrade_name;
    return "character";
}

int levelOf(Component* station, const std::string& line) {
    if (auto* c = dynamic_cast<game::UpgradeCharacterSystem*>(station))
        return line == "speed" ? c->SpeedLevel() : c->CapacityLevel();
    if (auto* m = dynamic_cast<game::MachineUpgradeUIOpener*>(station))
        return line == "speed" ? m->SpeedLevel() : m->CapacityLevel();
    return 0;
}
}  // namespace

double UpgradeTask::capacityGain(int capacity) { return capacity > 0 ? 0.5 / double(capacity) : 0; }
double UpgradeTask::walkingSpeedGain(float speed) {
    return speed > 0 ? 0.5 * double(game::UpgradeCharacterSystem::kSpeedPerLevel) / double(speed) : 0;
}
double UpgradeTask::machineSpeedGain(int level, int machines) {
    return 0.5 / double(level + 1) / double(std::max(1, machines));
}
double UpgradeTask::machineCapacityGain(int machines) { return 0.05 / double(std::max(1, machines)); }

std::optional<Proposal> UpgradeTask::propose(const View& view) {
    std::optional<Choice> c = bestChoice(view);
    if (!c) return std::nullopt;
    Zone zone = triggerZone(c->station->object());
    if (!zone.valid) return std::nullopt;
    std::optional<Proposal> p;
    offerZone(p, view, zone, kPriority, GoalLabel({"upgrading ", c->line, " at ", c->station->object().name()}), false);
    return p;
}

void UpgradeTask::act(const View& view) {
    // Standing in a station whose line is worth buying: press its button once the panel shows.
    // Inside more than one: the machine's station last in scene order, else the character's.
    std::optional<Choice> c;
    ReadingList<game::UpgradeCharacterSystem*> characters;
    ReadingList<game::MachineUpgradeUIOpener*> machines;
    activeComponentsAnyOrder(view.rt, characters.items);
    activeComponentsAnyOrder(view.rt, machines.items);
    const Vec3 at = view.player.position();
    Component* inside = nullptr;
    for (auto* s : characters.items)
        if (insideZone(triggerZone(s->object()), at) && (!inside || view.rt.inSceneOrder(inside->object(), s->object())))
            inside = s;
    Component* insideMachine = nullptr;
    for (auto* s : machines.items)
        if (s->playerInside() && insideZone(triggerZone(s->object()), at) &&
            (!insideMachine || view.rt.inSceneOrder(insideMachine->object(), s->object())))
            insideMachine = s;
    if (insideMachine) inside = insideMachine;
    if (!inside) {
        insideSince_ = -1;
        return;
    }
    if (insideSince_ < 0) insideSince_ = view.rt.time();
    if (view.rt.time() - insideSince_ < kPanelOpens) return;
    c = bestChoice(view, inside);
    if (!c || !c->button || !c->button->canClick()) return;
    c->button->click();
    const int now = levelOf(c->station, c->line);
    if (now > c->level && view.autoplayer)
        view.autoplayer->recordUpgrade(stationName(c->station), c->line, now, c->price);
}

}  // namespace sf::autoplay
