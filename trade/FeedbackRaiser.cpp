/*
 * Passes feedback requests on with this object as their place: the effect call gets the object
 * itself, the money event a world point worked out at the moment of the call.
 */
#include "trade/FeedbackRaiser.h"

#include "core/Events.h"
#include "core/InterfacePoint.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

void FeedbackRaiser::describe(TypeBuilder<FeedbackRaiser>& t) {
    t.field<&FeedbackRaiser::vfxTag>("vfxTag");
    t.field<&FeedbackRaiser::vfxScale>("vfxScale");
    t.operation<&FeedbackRaiser::PlayVFX>("PlayVFX");
    t.operation<&FeedbackRaiser::SpawnMoney>("SpawnMoney");
}

void FeedbackRaiser::PlayVFX() { PlayInterfaceEffect(vfxTag, object(), vfxScale); }

void FeedbackRaiser::SpawnMoney(float amount) { Events::SpawnMoneyEvent.raise(WorldPointSeenAt(object()), amount); }

}  // namespace sf::game
