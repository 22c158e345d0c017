/*
 * Steps small scenes built in code at fixed frame times and checks where player movement, camera
 * smoothing, spinning and carried stacks end up. Two fixtures each own a runtime and an in-memory
 * preference store. Their tests fill the scene with a build step, write preferences or raise
 * events, call the handler that rereads them, then advance frames before measuring. Building runs
 * one frame itself, so components have been through a frame before a test touches them. The
 * smoothing checks call a static function and need no scene.
 */
#include <gtest/gtest.h>

#include "core/Events.h"
#include "core/PrefKeys.h"
#include "platform/input/Joystick.h"
#include "platform/scene/Runtime.h"
#include "platform/services/Haptics.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/TweenSystem.h"
#include "platform/world/CharacterController.h"
#include "platform/world/PhysicsSystem.h"
#include "player/CameraController.h"
#include "player/PlayerMovement.h"
#include "player/PlayerStackController.h"
#include "player/RotateAround.h"

using namespace sf;
using namespace sf::game;

namespace {
constexpr float kDt = 1.0f / 60;

struct Walk : testing::Test {
    Runtime rt;
    std::unique_ptr<RuntimeSystem> physics = makePhysicsSystem(rt);
    TweenSystem tweens{rt};
    std::unique_ptr<PreferenceStore> prefs = PreferenceStore::inMemory();
    SceneObject* player = nullptr;
    PlayerMovement* move = nullptr;
    CameraController* rig = nullptr;

    void SetUp() override {
        rt.setPrefs(prefs.get());
        rt.addSystem(physics.get());
    }
    // Both systems are declared after the runtime and so are destroyed before it; they are
    // unregistered here so that it never holds a pointer to a dead system.
    ~Walk() override {
        rt.removeSystem(&tweens);
        rt.removeSystem(physics.get());
    }
    void build() {
        rt.createObject("Stick")->addComponent<Joystick>();
        SceneObject* rigObj = rt.createObject("Rig");
        rig = rigObj->addComponent<CameraController>();
        player = rt.createObject("Player");
        player->setTag("Player");
        player->addComponent<CharacterController>();
        move = player->addComponent<PlayerMovement>();
        move->speed = 4;
        rt.frame(kDt);
    }
    // The values stay in force on later frames until they are set again or the override flag is
    // cleared.
    void stick(float h, float v) {
        rt.input().stick = {h, v};
        rt.input().stickOverride = true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
};
}  // namespace

TEST_F(Walk, SpeedFollowsTheStickAndTheBoughtBonus) {
    // Expected speed is 4 times the stick's length, plus the bonus: (0.7, 0.7) has length
    // sqrt(0.98) = 0.98995, and a full push with bonus 1 gives 4 + 1 = 5.
    struct Case {
        float h, v, bonus, expected;  // units per second
    } cases[] = {{1, 0, 0, 4}, {1, 0, 1, 5}, {0.7f, 0.7f, 0, 4 * 0.98995f}, {0, -0.5f, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v << " bonus " << c.bonus);
        // Written for every case, zero included, because the store outlives the loop pass and
        // would otherwise still hold the previous case's bonus.
        prefs->setFloat(PrefKeys::speedUpgrade, c.bonus);
        build();
        move->SpeedUpdated();
        stick(c.h, c.v);
        frames(5);  // settle onto the floor-less world's first frames
        const Vec3 start = player->position();
        // Sixty frames make one second, so the distance covered reads directly as units per
        // second. Height is left out of the length below, as nothing holds the player up.
        frames(60);
        const Vec3 d = player->position() - start;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), c.expected, 0.02f);
        if (c.h > 0) {
            EXPECT_GT(d.x, 0);
        }
        if (c.v < 0) {
            EXPECT_LT(d.z, 0);
        }
        rt.input().stickOverride = false;
        // Loops over a copy of the root list, since destroying objects may change the original.
        // The frame after it lets the removal finish before the next case builds a new player.
        for (SceneObject* r : std::vector<SceneObject*>(rt.roots().begin(), rt.roots().end())) rt.destroy(r);
        frames(1);
    }
}

TEST_F(Walk, ReleasingTheStickStopsAtOnceAndKeepsTheHeading) {
    build();
    move->_rotationFactorPerFrame = 10;
    stick(1, 0);
    frames(60);
    const Quat heading = player->rotation();
    EXPECT_NEAR((heading * Vec3::forward()).x, 1, 0.01f);
    stick(0, 0);
    // One frame is all the player gets to stop; the reference position is taken only after it.
    frames(1);
    const Vec3 stopped = player->position();
    frames(30);
    EXPECT_NEAR(player->position().x, stopped.x, 1e-4);
    EXPECT_NEAR(player->position().z, stopped.z, 1e-4);
    // For unit quaternions a dot product of 1 means the same rotation, so letting go must not turn
    // the player back.
    EXPECT_NEAR(dot(player->rotation(), heading), 1, 1e-4);
}

TEST_F(Walk, CameraCutHoldsThePlayerForFourSeconds) {
    build();
    SceneObject* camObj = rt.createObject("MoneyCam");
    auto* cam = camObj->addComponent<VirtualCamera>();
    cam->priority = 1;
    rig->money = cam;
    frames(10);  // the rig finds the movement 0.1 s after start
    ASSERT_EQ(rig->pm.get(), move);
    EXPECT_EQ(rig->player.get(), player);
    rig->Traning1Kamera(cam);
    EXPECT_EQ(cam->priority, 15);
    stick(1, 0);
    const Vec3 held = player->position();
    // 238 frames are about 3.97 s, just short of the hold's end; the three that follow reach about
    // 4.02 s, so the release is pinned between the two checks.
    frames(60 * 4 - 2);
    EXPECT_NEAR(player->position().x, held.x, 1e-4);
    frames(3);
    EXPECT_EQ(cam->priority, 1);
    EXPECT_FALSE(move->isMoving);
    frames(10);
    EXPECT_GT(player->position().x, held.x + 0.1f);
}

TEST(CameraFollow, SmoothDampNeverOvershootsAndZeroSmoothingLandsAtOnce) {
    Vec3 v;
    Vec3 out = CameraController::SmoothDamp({0, 0, 0}, {3, 0, 4}, v, 0, kDt);
    EXPECT_NEAR(out.x, 3, 1e-3);
    EXPECT_NEAR(out.z, 4, 1e-3);
    // A fast approach with a large step: it stops on the target instead of passing it.
    for (float smoothing : {0.05f, 0.3f, 1.0f}) {
        Vec3 pos{0, 0, 0}, vel{0, 0, 0};
        float last = 0;
        for (int i = 0; i < 600; ++i) {
            // Every seventh step lasts 0.3 s, eighteen times a normal frame, starting with the
            // first. Position may never pass 10, and may slip back only by rounding.
            pos = CameraController::SmoothDamp(pos, {10, 0, 0}, vel, smoothing, i % 7 == 0 ? 0.3f : kDt);
            EXPECT_LE(pos.x, 10.0f) << smoothing;
            EXPECT_GE(pos.x, last - 1e-5f) << smoothing;
            last = pos.x;
        }
        EXPECT_NEAR(pos.x, 10, 1e-3);
    }
    // One step of the published form: s = 1, dt = 0.1.
    Vec3 vel{0, 0, 0};
    // With s = 1 the rate is 2 / s = 2, so x = 2 * 0.1 = 0.2 and e is about 0.819. The position
    // comes to about 0.0173 and the velocity to about 0.328.
    const float x = 0.2f, e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 p = CameraController::SmoothDamp({0, 0, 0}, {1, 0, 0}, vel, 1, 0.1f);
    EXPECT_NEAR(p.x, 1 + (-1 - 0.2f) * e, 1e-5);
    EXPECT_NEAR(vel.x, (0 - 2 * (-0.2f)) * e, 1e-5);
}

TEST(Spin, RotateAroundTurns30DegreesPerSecond) {
    Runtime rt;
    SceneObject* o = rt.createObject("Fan");
    auto* spin = o->addComponent<RotateAround>();
    spin->rotateSpeed = 1;
    spin->rotateAxis = RotateAxis::Y;
    for (int i = 0; i < 50; ++i) rt.frame(0.02f);  // one second of steps
    // Each step turns about 0.6 degrees, so the 0.5 tolerance still catches one missing step.
    EXPECT_NEAR(o->localEulerAngles().y, 30, 0.5f);
}

namespace {
struct Carry : testing::Test {
    Runtime rt;
    TweenSystem tweens{rt};
    std::unique_ptr<PreferenceStore> prefs = PreferenceStore::inMemory();
    SceneObject* player = nullptr;
    PlayerStackController* carry = nullptr;
    void SetUp() override { rt.setPrefs(prefs.get()); }
    ~Carry() override { rt.removeSystem(&tweens); }
    // Nine slots of each kind match the largest capacity tested. Slot i sits at height i, and
    // pallet slots at z = -1, so an item's position tells which slot it is in.
    void build() {
        player = rt.createObject("Player");
        carry = player->addComponent<PlayerStackController>();
        for (int i = 0; i < 9; ++i) {
            carry->stackTransform.push_back(rt.createObject("H", player));
            carry->stackTransform.back()->setLocalPosition({0, float(i), 0});
            carry->stackTransformPalet.push_back(rt.createObject("P", player));
            carry->stackTransformPalet.back()->setLocalPosition({0, float(i), -1});
        }
        rt.frame(1.0f / 60);
    }
    void add() {
        SceneObject* o = rt.createObject("Item");
        // The count is read before the item is pushed, so it is the index the new item is about to
        // take.
        o->setParent(carry->ActiveSlot(carry->carriedCount()), false);
        carry->stackedMaterials.push_back(o);
        Events::MaterialStackedEvent.raise();
    }
};
}  // namespace

TEST_F(Carry, CapacityComesFromPurchasesAndThePalletDoesNotChangeIt) {
    build();
    EXPECT_EQ(carry->maxStackCount, 5);
    prefs->setInt(PrefKeys::maxCollected, 4);
    carry->MaxStackCountUpdated();
    // The base of 5 plus 4 purchased.
    EXPECT_EQ(carry->maxStackCount, 9);
    prefs->setInt(PrefKeys::PaletSistemi, 1);
    carry->MaxStackCountUpdated();
    EXPECT_EQ(carry->maxStackCount, 9);
}

TEST_F(Carry, RemovingTheBottomItemClosesUpAndPulsesTwicePerChange) {
    build();
    for (int i = 0; i < 3; ++i) add();
    EXPECT_EQ(Haptics::of(rt).pulseCount(), 6);
    EXPECT_EQ(Haptics::of(rt).lastPulseMilliseconds(), 10);
    // Taken before the erase, which shifts the indexes.
    Ref<SceneObject> second = carry->stackedMaterials[1], third = carry->stackedMaterials[2];
    rt.destroy(carry->stackedMaterials[0].get());
    carry->stackedMaterials.erase(carry->stackedMaterials.begin());
    carry->StackPositionHandler();
    Events::MaterialStackedEvent.raise();
    for (int i = 0; i < 6; ++i) rt.frame(1.0f / 60);  // 0.1 s
    EXPECT_EQ(second->parent(), carry->stackTransform[0].get());
    EXPECT_EQ(third->parent(), carry->stackTransform[1].get());
    EXPECT_NEAR(second->localPosition().y, 0, 1e-5);
    EXPECT_NEAR(third->position().y, 1, 1e-5);
    // Vibration off: no more pulses.
    prefs->setInt(PrefKeys::Vibration, 0);
    Events::MaterialStackedEvent.raise();
    // Six pulses from the three adds and two from the removal; the last event adds none.
    EXPECT_EQ(Haptics::of(rt).pulseCount(), 8);
}

TEST_F(Carry, BuyingThePalletReseatsOntoPalletSlots) {
    build();
    add();
    add();
    prefs->setInt(PrefKeys::PaletSistemi, 1);
    carry->StackPositionHandler();
    for (int i = 0; i < 10; ++i) rt.frame(1.0f / 60);
    EXPECT_EQ(carry->stackedMaterials[1]->parent(), carry->stackTransformPalet[1].get());
    // A hand slot would leave the item at z = 0.
    EXPECT_NEAR(carry->stackedMaterials[1]->position().z, -1, 1e-5);
}
