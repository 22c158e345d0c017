#pragma once
// A camera placement that the main camera's CameraBrain can take on. Of the active, enabled
// virtual cameras of a runtime the one with the highest priority is live; between equal
// priorities the one activated most recently wins. Raising a priority cuts to that camera
// (the brain blends to it); lowering it again hands back.
//
// Pose:
//   position  follow set: the follow target's world position + followOffset (world axes);
//             otherwise this object's world position.
//   rotation  lookAt set: looking from the position at the lookAt target's position;
//             otherwise, with follow set, fixedRotation (Euler degrees);
//             otherwise this object's world rotation.
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/scene/Runtime.h"

namespace sf {

struct CameraPose {
    Vec3 position;
    Quat rotation;
    float fieldOfView = 0;  // degrees; 0: keep the camera's own
};

class VirtualCamera : public Component {
public:
    int32_t priority = 10;
    Ref<SceneObject> follow;
    Ref<SceneObject> lookAt;
    Vec3 followOffset{0, 10, -10};
    Vec3 fixedRotation{45, 0, 0};
    float fieldOfView = 0;  // degrees; 0 leaves the main camera's field of view as it is

    // The live virtual camera of rt, or nullptr if none is active and enabled.
    static VirtualCamera* live(const Runtime& rt);

    CameraPose pose() const;
    // Order of the last activation among all virtual cameras (larger: later).
    uint64_t activationOrder() const { return activation_; }

    void SetPriority(int p) { priority = p; }

    void onActivated();
    void onDeactivated();
    ~VirtualCamera() override;

    static void describe(TypeBuilder<VirtualCamera>& t);

private:
    uint64_t activation_ = 0;
};

}  // namespace sf
