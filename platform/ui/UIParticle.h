#pragma once
// Draws particle effects inside the interface. The screen-space ParticleEffects on this object
// and on the objects below it are drawn by the interface at their element's place, above what
// comes before them in the tree and below what comes after, with every length (particle
// offsets and sizes, in canvas units) multiplied by `scale` and by the element's own scale.
// An effect under a canvas but under no UIParticle is not drawn.
#include <vector>

#include "platform/scene/Component.h"

namespace sf {

class UIParticle : public Component {
public:
    float scale = 1;
    bool roundParticles = true;  // discs; false draws square pieces (confetti, sparks)

    // Plays (or stops emitting) every effect on this object and below it.
    void play();
    void stop();
    void Play() { play(); }
    void Stop() { stop(); }

    static void describe(TypeBuilder<UIParticle>& t);
};

}  // namespace sf
