#pragma once
// Plays pooled particle effects inside the interface. Listens to Events::SpawnVFXForUIEvent
// (pool tag, interface position, scale) while active: takes a free copy from the level's pool,
// puts it at the position in the boot interface and plays it; the copy switches itself off
// when its particles have died, which returns it to its pool. A tag with no free copy shows
// nothing.
//
// Positions are world positions of the boot interface (canvas units, as an element's
// position() reads); core/InterfacePoint.h turns a point of the shop or a button into one.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class VfxManager : public Component {
public:
    void onActivated();
    void onDeactivated();

    void SpawnVFXForUI(const std::string& tag, Vec3 position, float scaleOfVFX);
    // The effect on obj and on its direct children, up to the first child without one, switch
    // their objects off when they have finished. Those children are switched on again, since
    // the end of their last play switched them off.
    static void MakeParticleSystemDisableAfterPlay(SceneObject& obj);

private:
    SceneObject* effectParent();
    int subscription_ = 0;
};

}  // namespace sf::game
