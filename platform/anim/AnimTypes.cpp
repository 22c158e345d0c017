/*
 * Calls typeOf once for each animation type listed, with a clip's keys, tracks and events ahead of
 * the clip, so one call registers them together.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorGraph.h"

namespace sf {

void registerAnimTypes() {
    typeOf<AnimKey>();
    typeOf<AnimTrack>();
    typeOf<AnimEvent>();
    typeOf<AnimationClip>();
    typeOf<AnimParameter>();
    typeOf<AnimCondition>();
    typeOf<AnimTransition>();
    typeOf<AnimState>();
    typeOf<AnimatorGraph>();
    typeOf<Animator>();
}

}  // namespace sf
