/*
 * Passes play and stop on to the particle effects found on this object and below it.
 */
#include "platform/ui/UIParticle.h"

#include "platform/effects/ParticleEffect.h"
#include "platform/scene/SceneObject.h"

namespace sf {

void UIParticle::describe(TypeBuilder<UIParticle>& t) {
    t.field<&UIParticle::scale>("scale");
    t.field<&UIParticle::roundParticles>("roundParticles");
    t.operation<&UIParticle::Play>("Play");
    t.operation<&UIParticle::Stop>("Stop");
}

void UIParticle::play() {
    // The effects are collected anew on each call, so ones added or removed since the last call
    // are accounted for.
    std::vector<ParticleEffect*> effects;
    object().getComponentsInChildren<ParticleEffect>(effects);
    for (ParticleEffect* e : effects) e->play();
}

void UIParticle::stop() {
    std::vector<ParticleEffect*> effects;
    object().getComponentsInChildren<ParticleEffect>(effects);
    for (ParticleEffect* e : effects) e->stop();
}

}  // namespace sf
