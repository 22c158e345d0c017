#pragma once
// Hooks of the animation facility into a game session: the content types it defines, and
// its frame system. At start-up:
//   registerTypeRegistration(registerAnimTypes);
//   registerSystemFactory(makeAnimatorSystem);
#include "platform/anim/AnimatorSystem.h"

namespace sf {

// Describes Animator, AnimatorGraph, AnimationClip and their records so content can name them.
void registerAnimTypes();

}  // namespace sf
