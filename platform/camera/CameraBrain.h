#pragma once
// Drives the main camera from the live VirtualCamera. Sits on the camera's object and moves
// that object (and sets the Camera's field of view when the virtual camera gives one).
//
// It runs at the end of every frame, after tweens and deferred destruction (the
// CameraDirector system calls it), so it sees where followed objects ended up this frame.
// When the live camera changes it blends from wherever the camera is at that moment (also
// from the middle of another blend) to the new live pose over `defaultBlend` seconds of game
// time, re-reading the target pose every frame so moving targets are tracked; the blend ends
// exactly on the target pose. The first live camera, or one that appears after none was
// live, is cut to without a blend.
#include <cstdint>

#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Runtime.h"

namespace sf {

enum class BlendStyle : int32_t { Cut = 0, EaseInOut = 1, Linear = 2 };

class CameraBrain : public Component {
public:
    float defaultBlend = 0.5f;  // seconds of game time; <= 0 cuts
    BlendStyle blendStyle = BlendStyle::EaseInOut;

    VirtualCamera* liveCamera() const { return live_.get(); }
    bool isBlending() const { return blending_; }
    // 0..1 of the running blend (eased); 1 when not blending.
    float blendWeight() const { return blending_ ? weight_ : 1.f; }

    // Follows the live camera for this frame. Called by the CameraDirector.
    void step();

    void onActivated();
    void onDeactivated();
    ~CameraBrain() override;

    static void describe(TypeBuilder<CameraBrain>& t);

private:
    void apply(const CameraPose& pose);
    CameraPose currentPose() const;

    Ref<VirtualCamera> live_;
    bool blending_ = false;
    double blendStart_ = 0;
    float blendDuration_ = 0;
    float weight_ = 1;
    CameraPose from_;
};

}  // namespace sf

template <>
struct sf::EnumNames<sf::BlendStyle> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"Cut", 0}, {"EaseInOut", 1}, {"Linear", 2}};
    }
};
