/*
 * Examines the built objects of each scene and collects every mistake as a line in faults_.
 * checkScene builds a navigation mesh from the shapes active at the start, gathers the routes that
 * agents walk and tests their points on that mesh, then looks for tutorial arrows that stay shown.
 * Key stems are only gathered there; finish() compares them after the last scene, because two
 * scenes can clash with each other. Object pointers are not kept between calls: stems_ holds
 * copied strings, so a scene's objects may be gone by the time finish() runs.
 */
#include "app/shopfloor/ShopChecks.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "core/PrefKeys.h"
#include "core/UISecondManager.h"
#include "guidance/TutorialController.h"
#include "guidance/TutorialManager.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/NavShape.h"
#include "production/MachineUpgradeUIOpener.h"
#include "trade/ProductRecieveDesk.h"
#include "trade/ProductSellDesk.h"
#include "workers/AIController.h"

namespace sf::app {

namespace {

// A point further than this (along the floor) from the mesh is off it: an agent sent there
// stops short of it and never arrives (arrival is closer than 0.3).
constexpr float kOffMesh = 0.1f;

// Height is left out: (2, 1, 3) and (2, 0, 3) are 0 apart.
float floorDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Active as the scene starts: its own flag and every parent's.
bool activeAtStart(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (!p->activeSelf()) return false;
    return true;
}

// Visits parents before children and siblings in their order, by pushing them in reverse on the
// stack. Roots A and B, with C and D under A, come as A, C, D, B. Inactive objects are visited
// too, so a caller that wants only active ones must test for that itself.
void forEach(const std::vector<SceneObject*>& roots, const std::function<void(SceneObject&)>& fn) {
    std::vector<SceneObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        fn(*o);
        for (int i = o->childCount(); i-- > 0;) stack.push_back(o->child(i));
    }
}

// Who walks where: a spawn and the points its agents are sent to.
struct Route {
    // Null when the scene names no spawn; the route is then skipped.
    const SceneObject* spawn = nullptr;
    std::vector<const SceneObject*> points;
};

// The fixed keys of the game, which no designer-set name may take.
const std::set<std::string>& fixedKeys() {
    using namespace game::PrefKeys;
    static const std::set<std::string> keys = {
        Score, Level, LoopCount, Sound, Vibration, baslangicpara, speedUpgrade, upgradeSpeed,
        maxCollectedLevel, maxCollected, PaletSistemi, maxCollectedAI, upgSpeed, wash, ilkalan,
        moneyold, firstcustomer, PrizeSpriteOrder, PrizeSpritePercentage};
    return keys;
}

// The object that an event call acts on.
const SceneObject* callTarget(const EventCall& call) {
    // A call may aim at a scene object or at a component on one; a component is traced to its
    // owner, so both forms compare equal as arrows. A null or other target gives null.
    Object* o = call.target.get();
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
    return nullptr;
}

// False for `on` does not imply true for the opposite: a call without an operation or without a
// bool argument matches neither.
bool isSetActive(const EventCall& call, bool on) {
    if (!call.operation || call.operation->name != "SetActive") return false;
    const bool* b = std::get_if<bool>(&call.argument);
    return b && *b == on;
}

}  // namespace

void ShopChecks::fault(const std::string& file, const std::string& where, const std::string& text) {
    faults_.push_back(file + ": " + where + ": " + text);
}

void ShopChecks::checkScene(const std::string& file, const std::vector<SceneObject*>& roots) {
    // --- the navigation mesh as the scene starts -------------------------------------------
    nav::NavMesh mesh;
    // Stays false when no active walkable shape exists, and then the route checks are left out,
    // since there is no mesh to test against.
    bool anyFloor = false;
    std::vector<NavShape*> shapes;
    forEach(roots, [&](SceneObject& o) {
        if (!activeAtStart(o)) return;
        shapes.clear();
        o.getComponents<NavShape>(shapes);
        for (NavShape* s : shapes) {
            if (!s->enabled()) continue;
            if (s->walkable()) {
                mesh.addWalkable(s->worldBox());
                anyFloor = true;
            } else {
                mesh.addObstacle(s->worldBox());
            }
        }
    });

    // --- routes: customers from their spawn to their slots and out --------------------------
    Route sellers, buyers;
    std::vector<Route> workers;
    const game::UISecondManager* anchors = nullptr;
    forEach(roots, [&](SceneObject& o) {
        if (!activeAtStart(o)) return;
        // The first active manager in visiting order supplies the anchors; later ones are ignored.
        if (auto* m = o.getComponent<game::UISecondManager>(); m && !anchors) {
            anchors = m;
            sellers.spawn = m->customerInstantiatePos.get();
            buyers.spawn = m->customerBuyerInstantiatePos.get();
            for (const SceneObject* p : {m->exitMiddlePoint.get(), m->exitPointForCustomer.get()})
                if (p) sellers.points.push_back(p);
            for (const SceneObject* p : {m->exitMiddlePointBuyerCustomer.get(), m->exitPointForCustomerBuyerCustomer.get()})
                if (p) buyers.points.push_back(p);
        }
        // Each worker gets a route of its own, starting at the worker's object, as workers share
        // no spawn.
        if (auto* w = o.getComponent<game::AIController>()) {
            Route r;
            r.spawn = &o;
            for (const SceneObject* p : {w->target_Truck.get(), w->target_Machine.get(), w->target_Idle.get()})
                if (p) r.points.push_back(p);
            workers.push_back(std::move(r));
        }
        // Sellers queue at the receiving desks and buyers at the selling desks. Slots of all
        // active desks join the same two routes, whichever side of the manager they are visited
        // on.
        if (auto* d = o.getComponent<game::ProductRecieveDesk>())
            for (const Ref<SceneObject>& slot : d->waitTransforms)
                if (slot) sellers.points.push_back(slot.get());
        if (auto* d = o.getComponent<game::ProductSellDesk>())
            for (const Ref<SceneObject>& slot : d->waitTransforms)
                if (slot) buyers.points.push_back(slot.get());
    });
    if (anyFloor && mesh.build()) {
        // A point can lie on several routes, such as a truck target shared by two workers; this
        // set makes its off-mesh fault appear once.
        std::set<const SceneObject*> reported;
        auto onMesh = [&](const SceneObject& p) {
            // The search covers only the given box around the point. Finding nothing gives 1e9,
            // which fails the same comparison: a nearest point 0.05 away passes, one 0.40 away is
            // reported with that distance.
            std::optional<Vec3> at = mesh.nearestPoint(p.position(), {1.5f, 1.0f, 1.5f});
            float off = at ? floorDistance(*at, p.position()) : 1e9f;
            if (off <= kOffMesh) return true;
            if (reported.insert(&p).second) {
                char text[96];
                if (at) std::snprintf(text, sizeof text, "lies %.2f off the navigation mesh (inside furniture or a wall?)", double(off));
                else std::snprintf(text, sizeof text, "lies off the navigation mesh");
                fault(file, p.path(), text);
            }
            return false;
        };
        std::vector<Vec3> corners;
        std::vector<const Route*> routes = {&sellers, &buyers};
        for (const Route& w : workers) routes.push_back(&w);
        for (const Route* r : routes) {
            // From a spawn off the mesh every path would fail, so only the spawn is reported and
            // its points wait until it is moved.
            if (!r->spawn || !onMesh(*r->spawn)) continue;
            for (const SceneObject* p : r->points) {
                if (!onMesh(*p)) continue;
                nav::PathStatus st = mesh.findPath(r->spawn->position(), p->position(), corners);
                // A complete path must also end within kOffMesh of the point itself. This fault is
                // not held to one per point, because it names the spawn and differs by route.
                if (st != nav::PathStatus::Complete || corners.empty() || floorDistance(corners.back(), p->position()) > kOffMesh)
                    fault(file, p->path(), "cannot be reached from " + r->spawn->path());
            }
        }
    }

    // --- key stems -------------------------------------------------------------------------
    // One row per kind of designer-set name that preference keys are made from.
    forEach(roots, [&](SceneObject& o) {
        // No activity test here: steps and machines that start hidden still count. A step's stem
        // is its object's name, a machine's is a field.
        if (o.getComponent<game::TutorialController>()) stems_.push_back({o.name(), file, o.path(), "tutorial step"});
        if (auto* m = o.getComponent<game::MachineUpgradeUIOpener>())
            stems_.push_back({m->machine_upgrade_name, file, o.path(), "machine upgrade name"});
    });

    // --- tutorial arrows -------------------------------------------------------------------
    std::map<const SceneObject*, bool> arrows;  // arrow -> hidden by some step
    std::vector<game::TutorialController*> steps;
    forEach(roots, [&](SceneObject& o) {
        if (auto* t = o.getComponent<game::TutorialController>()) steps.push_back(t);
        if (auto* m = o.getComponent<game::TutorialManager>())
            for (const SceneObject* a : {m->arrowFirstPlaceBuyItem.get(), m->toplaAlan.get(), m->moneyArrow.get()})
                if (a) arrows.emplace(a, false);
    });
    // All shown arrows are entered before any hide is matched, since a step may hide an arrow that
    // a later step in the list shows. emplace leaves an arrow that is already known as it is.
    for (game::TutorialController* t : steps)
        for (const EventList* list : {&t->a, &t->b})
            for (const EventCall& call : list->calls)
                if (isSetActive(call, true))
                    if (const SceneObject* a = callTarget(call)) arrows.emplace(a, false);
    // Only hides in list `a` count here, while shows were taken from both lists. A call with no
    // target finds nothing, as null is never put in the map.
    for (game::TutorialController* t : steps)
        for (const EventCall& call : t->a.calls)
            if (isSetActive(call, false))
                if (auto it = arrows.find(callTarget(call)); it != arrows.end()) it->second = true;
    for (auto [arrow, hidden] : arrows)
        if (!hidden) fault(file, arrow->path(), "tutorial arrow that no step hides: it stays shown once its step is done");
}

void ShopChecks::finish() {
    // Points into stems_, which must not grow during this loop; fault() adds to faults_ only.
    std::map<std::string, const Stem*> seen;
    for (const Stem& s : stems_) {
        // Skipped after the report, so that two empty names are not also called duplicates of each
        // other.
        if (s.value.empty()) {
            fault(s.file, s.where, "empty " + s.what);
            continue;
        }
        if (fixedKeys().count(s.value)) {
            fault(s.file, s.where, s.what + " \"" + s.value + "\" is one of the game's own preference keys");
            continue;
        }
        // emplace keeps the first user of a name, so a name used three times gives two faults,
        // both pointing to the first.
        auto [it, fresh] = seen.emplace(s.value, &s);
        if (!fresh)
            fault(s.file, s.where, s.what + " \"" + s.value + "\" is used again (first at " + it->second->file + ": " +
                                       it->second->where + "): both would share one saved entry");
    }
}

}  // namespace sf::app
