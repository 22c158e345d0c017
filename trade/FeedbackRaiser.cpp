#include "trade/FeedbackRaiser.h"

#include "core/Events.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiLayout.h"
#include "trade/VfxManager.h"

namespace sf::game {

void FeedbackRaiser::describe(TypeBuilder<FeedbackRaiser>& t) {
    t.field<&FeedbackRaiser::vfxTag>("vfxTag");
    t.field<&FeedbackRaiser::vfxScale>("vfxScale");
    t.operation<&FeedbackRaiser::PlayVFX>("PlayVFX");
    t.operation<&FeedbackRaiser::SpawnMoney>("SpawnMoney");
}

void FeedbackRaiser::PlayVFX() {
    const Vec3 here = object().position();
    const bool inInterface = rootCanvasOf(object()) != nullptr;
    Events::SpawnVFXForUIEvent.raise(vfxTag, inInterface ? here : VfxManager::UiPointOfWorld(runtime(), here), vfxScale);
}

void FeedbackRaiser::SpawnMoney(float amount) { Events::SpawnMoneyEvent.raise(object().position(), amount); }

}  // namespace sf::game
