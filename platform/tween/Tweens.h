#pragma once
// Everything game code needs to start tweens: transform and value tweens, sequences, eases
// and the system that runs them.
#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"
#include "platform/tween/ValueTweens.h"
