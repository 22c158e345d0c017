/*
 * Chooses a runtime's live virtual camera and computes the pose it asks for. Activation stamps the
 * camera from a per-runtime counter and adds it to the active list; live() scans that list by
 * priority, then by stamp. pose() reads the targets' current positions, so callers must ask again
 * each frame to track them.
 */
#include "platform/camera/VirtualCamera.h"

#include "platform/camera/detail/ActiveList.h"

namespace sf {

namespace {
using VirtualCameras = detail::ActiveList<VirtualCamera>;
// Orders activations within one runtime (ties of priority go to the latest).
struct Activations {
    uint64_t count = 0;
};
}  // namespace

VirtualCamera::~VirtualCamera() { VirtualCameras::remove(this); }

void VirtualCamera::onActivated() {
    // Counting starts at 1 and each new activation takes a fresh number, so two cameras of one
    // runtime do not tie here.
    activation_ = ++runtime().local<Activations>().count;
    VirtualCameras::add(this);
}

void VirtualCamera::onDeactivated() { VirtualCameras::remove(this); }

VirtualCamera* VirtualCamera::live(const Runtime& rt) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VirtualCameras::items(rt)) {
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activation_ > best->activation_))
            best = v;
    }
    return best;
}

CameraPose VirtualCamera::pose() const {
    CameraPose p;
    p.fieldOfView = fieldOfView;
    SceneObject* f = follow.get();
    p.position = f ? f->position() + followOffset : object().position();
    if (SceneObject* target = lookAt.get()) {
        Vec3 d = target->position() - p.position;
        // A target within a millionth of a unit (1e-6 squared is 1e-12) gives no usable direction,
        // so the rotation is chosen as if lookAt were not set.
        if (d.lengthSquared() > 1e-12f) {
            p.rotation = Quat::lookRotation(d);
            return p;
        }
    }
    p.rotation = f ? Quat::euler(fixedRotation) : object().rotation();
    return p;
}

void VirtualCamera::describe(TypeBuilder<VirtualCamera>& t) {
    t.field<&VirtualCamera::priority>("priority");
    t.field<&VirtualCamera::follow>("follow");
    t.field<&VirtualCamera::lookAt>("lookAt");
    t.field<&VirtualCamera::followOffset>("followOffset");
    t.field<&VirtualCamera::fixedRotation>("fixedRotation");
    t.field<&VirtualCamera::fieldOfView>("fieldOfView");
    t.operation<&VirtualCamera::SetPriority>("SetPriority");
}

}  // namespace sf
