#pragma once
// The level's camera rig. Its object follows the player character with critically damped
// smoothing (the cameras hang below it), it is where the game finds the player's transform,
// and it runs the one camera cut: four seconds on a given virtual camera with the player held
// still.
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Component.h"

namespace sf::game {

class PlayerMovement;

class CameraController : public Component {
public:
    // The rig of the open level; the newest one created wins.
    // One per process: the game has one of each (see the README's list of what sessions share).
    static inline Ref<CameraController> instance;

    Ref<SceneObject> player;      // followed; the player's movement sets it on its first frame
    float smoothing = 0.3f;       // smoothing time of the follow, seconds
    Ref<VirtualCamera> money;     // the view of the first-money cut
    Vec3 velocity;                // follow state, units per second
    Ref<PlayerMovement> pm;       // looked up 0.1 s after start

    static constexpr float kCutSeconds = 4;
    static constexpr int32_t kCutPriority = 15;   // above the regular view (1..15)
    static constexpr int32_t kRestPriority = 1;

    void onCreated();
    void onFirstFrame();
    void onFrame();

    // Starts the cut on `cam`: the player stops, `cam` shows for 4 s, then both return.
    void Traning1Kamera(Ref<VirtualCamera> cam);
    // The same on `money`, for designer-wired calls.
    void Traning1KameraMoney() { Traning1Kamera(money); }
    Routine Traning1KameraGecis(Ref<VirtualCamera> cam);

    // Critically damped approach of `target` (no speed limit, never passes it); `velocity`
    // carries the state between calls. smoothTime in seconds, at least 0.0001.
    static Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt);

    static void describe(TypeBuilder<CameraController>& t);

private:
    Routine FindPlayerMovement();
};

}  // namespace sf::game
