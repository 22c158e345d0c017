// Reading stations off the scene: a station's zone follows every change of the station, of the
// objects above it and of its trigger box, however often it is read; and of equal proposals
// the station first in scene order wins, whatever order the stations are read in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "autoplay/Autoplayer.h"
#include "autoplay/Reading.h"
#include "platform/scene/Runtime.h"
#include "platform/world/Collider.h"
#include "platform/world/WorldTypes.h"

namespace sf::autoplay {
namespace {

TEST(StationZone, FollowsTheStationTheObjectsAboveItAndItsBox) {
    registerWorldTypes();
    Runtime rt;
    SceneObject* hall = rt.createObject("Hall");
    hall->setPosition({10, 0, 0});
    SceneObject* station = rt.createObject("Station", hall);
    station->setLocalPosition({1, 0, 2});
    auto* box = station->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->center = {0, 0, 0.5f};
    box->size = {2, 1, 4};

    struct Step {
        const char* what;
        std::function<void()> change;
        bool valid;
        Vec3 center;
        Vec2 half;
    };
    BoxCollider* second = nullptr;
    const Step steps[] = {
        {"as placed", [] {}, true, {11, 0, 2.5f}, {1, 2}},
        {"the hall moves", [&] { hall->setPosition({10, 0, 5}); }, true, {11, 0, 7.5f}, {1, 2}},
        // A quarter turn swaps the extents and turns the box's offset from +z to +x.
        {"the station turns", [&] { station->setLocalRotation(Quat::angleAxis(90, Vec3::up())); }, true,
         {11.5f, 0, 7}, {2, 1}},
        {"the hall turns back", [&] { hall->setRotation(Quat::angleAxis(-90, Vec3::up())); }, true,
         {8, 0, 6.5f}, {1, 2}},
        {"the station is scaled", [&] { station->setLocalScale({2, 1, 3}); }, true, {8, 0, 7.5f}, {2, 6}},
        {"the box grows", [&] { box->size = {3, 1, 4}; }, true, {8, 0, 7.5f}, {3, 6}},
        {"the box moves", [&] { box->center = {0, 0, 0}; }, true, {8, 0, 6}, {3, 6}},
        {"the station leaves the hall where it stands", [&] { station->setParent(nullptr); }, true, {8, 0, 6},
         {3, 6}},
        {"the hall moves without it", [&] { hall->setPosition({0, 0, 0}); }, true, {8, 0, 6}, {3, 6}},
        {"the station moves", [&] { station->setPosition({0, 0, 0}); }, true, {0, 0, 0}, {3, 6}},
        {"the box is switched off", [&] { box->setEnabled(false); }, false, {}, {}},
        {"another box takes over",
         [&] {
             second = station->addComponent<BoxCollider>();
             second->isTrigger = true;
             second->size = {1, 1, 1};
         },
         true, {0, 0, 0}, {1, 1.5f}},
        {"the first box is back", [&] { box->setEnabled(true); }, true, {0, 0, 0}, {3, 6}},
    };
    for (const Step& s : steps) {
        s.change();
        // Read twice: the second reading may be a remembered one.
        for (int read = 0; read < 2; ++read) {
            const Zone z = triggerZone(*station);
            ASSERT_EQ(z.valid, s.valid) << s.what;
            if (!s.valid) continue;
            EXPECT_NEAR(z.center.x, s.center.x, 1e-4f) << s.what;
            EXPECT_NEAR(z.center.z, s.center.z, 1e-4f) << s.what;
            EXPECT_NEAR(z.half.x, s.half.x, 1e-4f) << s.what;
            EXPECT_NEAR(z.half.y, s.half.y, 1e-4f) << s.what;
        }
    }
}

TEST(StationOffers, EqualPrioritiesGoToTheStationFirstInSceneOrder) {
    Runtime rt;
    SceneObject* player = rt.createObject("Player");
    SceneObject* floor = rt.createObject("Floor");
    // Siblings in this order, then one under the first of them; every zone 3 units away.
    SceneObject* a = rt.createObject("A", floor);
    SceneObject* b = rt.createObject("B", floor);
    SceneObject* c = rt.createObject("C", floor);
    SceneObject* aChild = rt.createObject("AChild", a);
    const View view{rt, *player};
    auto zoneAt = [](float x, float z) {
        Zone zone;
        zone.center = {x, 0, z};
        zone.half = {0.5f, 0.5f};
        zone.valid = true;
        return zone;
    };
    struct Offer {
        SceneObject* station;
        float priority;
    };
    struct Case {
        std::vector<Offer> offers;
        const char* winner;
        float priority;  // before the walk is taken off
    };
    const Case cases[] = {
        {{{c, 10}, {a, 10}, {b, 10}}, "A", 10},
        {{{b, 10}, {c, 10}, {a, 10}}, "A", 10},
        {{{c, 10}, {b, 10}}, "B", 10},
        {{{aChild, 10}, {b, 10}, {a, 10}}, "A", 10},       // a holder before what it holds
        {{{b, 10}, {aChild, 10}, {c, 10}}, "AChild", 10},  // and what it holds before its next sibling
        {{{a, 10}, {c, 10.5f}, {b, 10}}, "C", 10.5f},      // a higher priority wins wherever it is
        {{{c, 10}, {a, 9.5f}}, "C", 10},
    };
    const float at[][2] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
    for (const Case& k : cases) {
        StationOffers offers;
        for (size_t i = 0; i < k.offers.size(); ++i)
            offers.offer(view, *k.offers[i].station, zoneAt(at[i][0], at[i][1]), k.offers[i].priority,
                         GoalLabel(k.offers[i].station->name()), true);
        ASSERT_TRUE(offers.best());
        EXPECT_EQ(offers.best()->goal.label.view(), k.winner);
        EXPECT_FLOAT_EQ(offers.best()->priority, k.priority - 3 * kPriorityPerUnit);
    }
}

}  // namespace
}  // namespace sf::autoplay
