/*
 * Answers an effect request by taking a copy from the pool, placing it under the interface and
 * playing it. Before play, the copy is set to disable itself at the end, which is how it becomes
 * free again.
 */
#include "trade/VfxManager.h"

#include "core/Events.h"
#include "core/PoolSystem.h"
#include "core/UIManager.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/UIParticle.h"
#include "platform/ui/UiLayout.h"

namespace sf::game {

void VfxManager::onActivated() {
    subscription_ = Events::SpawnVFXForUIEvent.subscribe(
        [self = Ref<VfxManager>(this)](const std::string& tag, Vec3 p, float scale) {
            if (VfxManager* v = self.get()) v->SpawnVFXForUI(tag, p, scale);
        });
}

void VfxManager::onDeactivated() {
    Events::SpawnVFXForUIEvent.unsubscribe(subscription_);
    subscription_ = 0;
}

// Effects go under the boot's UIManager when it sits in the interface; otherwise under this
// component's object, which the boot scene keeps in its interface.
SceneObject* VfxManager::effectParent() {
    Managers::UIManager* ui = Managers::UIManager::Instance.get();
    if (ui && rootCanvasOf(ui->object())) return &ui->object();
    return &object();
}

void VfxManager::SpawnVFXForUI(const std::string& tag, Vec3 position, float scaleOfVFX) {
    PoolSystem* pool = PoolSystem::instance.get();
    // Both a level without a pool and a tag without a free copy end in null, and the request is
    // dropped.
    SceneObject* obj = pool ? pool->SpawnFromPool(tag, effectParent()) : nullptr;
    if (!obj) return;
    obj->setPosition(position);
    obj->setRotation(Quat::identity());
    UIParticle* ui = obj->getComponent<UIParticle>();
    // Added on a copy's first use only; when the pool hands the same copy out again, the component
    // is found.
    if (!ui) ui = obj->addComponent<UIParticle>();
    // Has to precede play(), so that the children are active again when the effect starts.
    MakeParticleSystemDisableAfterPlay(*obj);
    ui->scale = scaleOfVFX;
    ui->play();
}

void VfxManager::MakeParticleSystemDisableAfterPlay(SceneObject& obj) {
    if (ParticleEffect* own = obj.getComponent<ParticleEffect>()) own->stopAction = StopAction::Disable;
    for (SceneObject* child : obj.children()) {
        ParticleEffect* fx = child->getComponent<ParticleEffect>();
        // The loop stops rather than skips: with children effect, effect, plain, effect, the
        // fourth is left untouched.
        if (!fx) break;
        fx->stopAction = StopAction::Disable;
        child->setActive(true);
    }
}

}  // namespace sf::game
