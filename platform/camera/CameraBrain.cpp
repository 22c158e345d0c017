/*
 * Moves the brain's object to the live virtual camera's pose, at once or through a timed blend.
 * Each step() compares the remembered live_ with the current winner; a change may capture the
 * present pose in from_ and start a blend, and later steps mix from_ with a newly computed target
 * until the time is up.
 */
#include "platform/camera/CameraBrain.h"

#include "platform/camera/Camera.h"
#include "platform/camera/CameraDirector.h"
#include "platform/camera/detail/ActiveList.h"

namespace sf {

namespace {
using Brains = detail::ActiveList<CameraBrain>;
// Frame durations add up in float steps: 30 frames of 1/60 s count as 0.5 s.
constexpr double kTimeEpsilon = 1e-5;

// EaseInOut is the smoothstep curve, flat at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.15625.
// Linear returns the clamped t.
float ease(BlendStyle style, float t) {
    t = clamp01(t);
    if (style == BlendStyle::EaseInOut) return t * t * (3.f - 2.f * t);
    return t;
}
}  // namespace

CameraBrain::~CameraBrain() { Brains::remove(this); }

void CameraBrain::onActivated() {
    // Coming back after a pause in following: take the live camera as it is, without a blend.
    live_.reset();
    blending_ = false;
    Brains::add(this);
    // The result is dropped on purpose: asking for the director creates it if needed, and it is
    // what calls step().
    CameraDirector::of(runtime());
}

void CameraBrain::onDeactivated() {
    Brains::remove(this);
    blending_ = false;
}

CameraPose CameraBrain::currentPose() const {
    CameraPose p;
    p.position = object().position();
    p.rotation = object().rotation();
    if (Camera* cam = object().getComponent<Camera>()) p.fieldOfView = cam->fieldOfView;
    return p;
}

void CameraBrain::apply(const CameraPose& pose) {
    object().setPosition(pose.position);
    object().setRotation(pose.rotation);
    if (pose.fieldOfView > 0)
        if (Camera* cam = object().getComponent<Camera>()) cam->fieldOfView = pose.fieldOfView;
}

void CameraBrain::step() {
    Runtime& rt = runtime();
    VirtualCamera* best = VirtualCamera::live(rt);
    Ref<VirtualCamera> bestRef(best);
    if (!(bestRef == live_)) {
        // live_ is not empty when a camera was live last frame, even if it has since been
        // destroyed: that is a hand-over and blends too.
        bool handOver = !live_.empty() && best;
        if (handOver && blendStyle != BlendStyle::Cut && defaultBlend > 0) {
            // Taken before this step moves the object, so a blend interrupted halfway starts from
            // the mixed pose without a jump.
            from_ = currentPose();
            blendStart_ = rt.time();
            blendDuration_ = defaultBlend;
            blending_ = true;
            weight_ = 0;
        } else {
            blending_ = false;
        }
        live_ = bestRef;
        if (rt.trace().enabled())
            rt.trace().record("camera", {{"live", best ? best->object().path() : std::string()},
                                         {"blend", blending_ ? double(blendDuration_) : 0.0}});
    }
    // The object keeps its last pose. live_ is empty by now, so the next camera to appear is cut
    // to.
    if (!best) return;
    CameraPose target = best->pose();
    if (blending_) {
        double elapsed = rt.time() - blendStart_;
        // With a 0.5 s blend, an elapsed time of 0.499995 already counts as done; control then
        // falls through to apply(target), which makes the final pose exact.
        if (elapsed + kTimeEpsilon >= double(blendDuration_)) {
            blending_ = false;
        } else {
            weight_ = ease(blendStyle, float(elapsed / double(blendDuration_)));
            CameraPose mid;
            mid.position = lerpUnclamped(from_.position, target.position, weight_);
            mid.rotation = slerp(from_.rotation, target.rotation, weight_);
            // If the target sets no field of view, mid keeps 0 and apply() leaves the Camera's
            // value alone.
            if (target.fieldOfView > 0)
                mid.fieldOfView = from_.fieldOfView > 0
                                      ? lerpUnclamped(from_.fieldOfView, target.fieldOfView, weight_)
                                      : target.fieldOfView;
            apply(mid);
            return;
        }
    }
    apply(target);
}

void CameraBrain::describe(TypeBuilder<CameraBrain>& t) {
    t.field<&CameraBrain::defaultBlend>("defaultBlend");
    t.field<&CameraBrain::blendStyle>("blendStyle");
}

}  // namespace sf
