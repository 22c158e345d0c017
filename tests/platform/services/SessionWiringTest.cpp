/*
 * Runs a small JSON scene and a timed input script through the headless simulation and checks that
 * cameras, particles, joystick, haptics and tracking are wired together. Factories and types are
 * registered first, since setup builds the session and its scene from them. The test then steps
 * frame by frame, comparing component state after the first frame and after one second. The camera
 * changes are also read back from the captured trace.
 */
#include <gtest/gtest.h>

#include "platform/camera/CameraTypes.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/input/Joystick.h"
#include "platform/services/Haptics.h"
#include "platform/services/Tracking.h"
#include "platform/services/WorldServices.h"
#include "platform/sim/Simulation.h"
#include "tests/platform/services/ServicesTestSupport.h"

using namespace sf;
using namespace sf::servicestest;

namespace {

// What app/shopfloor/Install.cpp does for these facilities.
void install() {
    // Registration takes no runtime and so outlasts any one simulation; the flag keeps a repeated
    // call from registering the same factories twice.
    static bool done = false;
    if (done) return;
    done = true;
    registerTypeRegistration(registerWorldServicesTypes);
    for (WorldServiceFactory f : worldServicesFactories()) registerSystemFactory(f);
}

const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera",
   "components": [{"type": "Camera", "fieldOfView": 50, "nearClip": 0.5, "farClip": 200},
                  {"type": "CameraBrain", "defaultBlend": 0.25, "blendStyle": "Linear"},
                  {"type": "AudioListener"}]},
  {"name": "Player", "position": [1, 0, 2]},
  {"name": "Gameplay Cam", "components": [{"type": "VirtualCamera", "priority": 10, "follow": "Player",
                                           "followOffset": [0, 12, -9], "fixedRotation": [50, 0, 0]}]},
  {"name": "Zone Cam", "position": [4, 9, -2],
   "components": [{"type": "VirtualCamera", "priority": 5, "lookAt": "Player", "fieldOfView": 35}]},
  {"name": "Puff", "position": [0, 1, 0],
   "components": [{"type": "ParticleEffect", "looping": false, "duration": 0.2, "burstCount": 4,
                   "emissionRate": 0, "startLifetime": 0.3, "startColor": "#ffcc00",
                   "simulationSpace": "World", "stopAction": "Disable", "screenSpace": false}]},
  {"name": "Joystick", "components": [{"type": "Joystick", "deadZone": 0.2, "radius": 100, "handleRange": 0.9}]}
]})";

}  // namespace

TEST(WorldServices, ContentAndTheHeadlessRunnerDriveEveryFacility) {
    install();
    TempDir tmp;
    tmp.write("content/build.json", R"({"scenes": ["scenes/shop.json"]})");
    tmp.write("content/scenes/shop.json", kScene);
    // At 0.5 s the call lifts Zone Cam from priority 5 to 20, above Gameplay Cam's 10, which
    // forces one camera change during the run.
    tmp.write("input.json", R"([
      {"t": 0.1, "stick": [1, 1]},
      {"t": 0.5, "call": {"object": "Zone Cam:VirtualCamera", "operation": "SetPriority", "argument": 20}}
    ])");
    SimOptions o;
    o.session.contentDir = tmp.at("content");
    o.inputFile = tmp.at("input.json");
    o.session.seed = 3;
    Simulation sim(o);
    // Setup must succeed before the runtime is used; the lookups below rely on the loaded scene.
    ASSERT_EQ(sim.setup(), 0);
    Runtime& rt = sim.runtime();
    std::string trace;
    // Capture starts before the first step, so the trace includes the first camera going live.
    rt.trace().captureTo(&trace);

    // The session installed the services; nothing had to make its own.
    Haptics* haptics = rt.system<Haptics>();
    ASSERT_NE(haptics, nullptr);
    EXPECT_EQ(&Haptics::of(rt), haptics);
    EXPECT_NE(rt.system<Tracking>(), nullptr);
    EXPECT_NE(rt.system<CameraDirector>(), nullptr);
    EXPECT_NE(rt.system<Screen>(), nullptr);

    Camera* cam = Camera::main(rt);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->object().name(), "Main Camera");
    EXPECT_FLOAT_EQ(cam->nearClip, 0.5f);
    auto* brain = cam->object().getComponent<CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->blendStyle, BlendStyle::Linear);
    EXPECT_TRUE(AudioListener::soundOutputEnabled(rt));
    auto* puff = rt.findByPath("Puff")->getComponent<ParticleEffect>();
    EXPECT_EQ(puff->stopAction, StopAction::Disable);
    EXPECT_EQ(puff->simulationSpace, SimulationSpace::World);
    // Green is the cc in #ffcc00: 204 / 255 = 0.8.
    EXPECT_FLOAT_EQ(puff->startColor.g, 0.8f);
    auto* stick = rt.findByPath("Joystick")->getComponent<Joystick>();
    EXPECT_FLOAT_EQ(stick->radius, 100.f);

    sim.step();
    EXPECT_EQ(brain->liveCamera()->object().name(), "Gameplay Cam");
    // Gameplay Cam leads with priority 10 against 5 and sits at the player plus its offset: (1, 0,
    // 2) + (0, 12, -9) = (1, 12, -7). The first camera is taken without a blend, so the position
    // is exact after one step.
    EXPECT_EQ(cam->object().position(), Vec3(1, 12, -7));
    // The emission rate is 0, so these four come from the burst alone.
    EXPECT_EQ(puff->particleCount(), 4u);

    for (int i = 0; i < 59; ++i) sim.step();  // one second in all
    // The script's stick reached the joystick (clamped to length 1).
    EXPECT_NEAR(stick->Horizontal(), std::sqrt(0.5f), 1e-5f);
    // The stick (1, 1) has length √2; scaled to length 1, each axis is about 0.7071. The dead zone
    // of 0.2 does not reduce it.
    EXPECT_NEAR(stick->Vertical(), std::sqrt(0.5f), 1e-5f);
    // The scripted call raised the zone camera at 0.5 s; 0.25 s later the blend was over.
    EXPECT_EQ(brain->liveCamera()->object().name(), "Zone Cam");
    EXPECT_FALSE(brain->isBlending());
    // Zone Cam has a lookAt target but no follow target, so it stays at its own position while it
    // turns.
    EXPECT_EQ(cam->object().position(), Vec3(4, 9, -2));
    EXPECT_FLOAT_EQ(cam->fieldOfView, 35.f);
    // The puff finished and disabled itself.
    EXPECT_FALSE(rt.findByPath("Puff")->activeSelf());

    auto cameraLines = ofKind(jsonLines(trace), "camera");
    // One line for each change of live camera: the first is a cut with blend 0, the second uses
    // the brain's default blend of 0.25 s.
    ASSERT_EQ(cameraLines.size(), 2u);
    EXPECT_EQ(cameraLines[0]["live"], "Gameplay Cam");
    EXPECT_EQ(cameraLines[0]["blend"], 0);
    EXPECT_EQ(cameraLines[1]["live"], "Zone Cam");
    EXPECT_DOUBLE_EQ(cameraLines[1]["blend"].get<double>(), 0.25);
}
