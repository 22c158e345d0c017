/*
 * Shows a sliding finger until the player first walks. onFrame looks for the player among the
 * scene roots, remembers where it stood, then compares each later position with that start. Once
 * the distance is reached, done_ ends all further work; if the player disappears first, the search
 * begins again with a new start position.
 */
#include "guidance/MoveHint.h"

#include <cmath>

#include "core/TagManager.h"
#include "platform/scene/Runtime.h"

namespace sf::game {

void MoveHint::describe(TypeBuilder<MoveHint>& t) {
    t.field<&MoveHint::panel>("panel");
    t.field<&MoveHint::finger>("finger");
    t.field<&MoveHint::swing>("swing");
    t.field<&MoveHint::period>("period");
    t.field<&MoveHint::moveDistance>("moveDistance");
}

void MoveHint::onCreated() {
    if (SceneObject* f = finger.get()) fingerRest_ = f->localPosition();
    if (SceneObject* p = panel.get()) p->setActive(false);
}

bool MoveHint::showing() const {
    const SceneObject* p = panel.get();
    return p && p->activeSelf();
}

void MoveHint::onFrame() {
    if (done_) return;
    SceneObject* p = panel.get();
    SceneObject* player = player_.get();
    if (!player) {
        // A shop's player appears (or the one followed so far went with its scene).
        for (SceneObject* root : runtime().roots())
            if (root->activeInHierarchy() && root->compareTag(TagManager::PLAYER_TAG) && !root->destroyPending()) {
                player = root;
                break;
            }
        player_ = player;
        if (player) playerStart_ = player->position();
    }
    if (!player) {
        if (p) p->setActive(false);
        return;
    }
    const Vec3 d = player->position() - playerStart_;
    // Squares are compared, so no root is needed, and height is ignored. With 0.3 the limit is
    // 0.09: moving 0.2 in x and 0.25 in z gives 0.1025 and ends the hint.
    if (d.x * d.x + d.z * d.z >= moveDistance * moveDistance) {
        done_ = true;
        if (p) p->setActive(false);
        return;
    }
    if (p && !p->activeSelf()) p->setActive(true);
    age_ += runtime().deltaTime();
    if (SceneObject* f = finger.get()) {
        // A period of zero or less holds the finger at rest instead of dividing by zero.
        const float phase = period > 0 ? 6.2831853f * age_ / period : 0;
        f->setLocalPosition(fingerRest_ + Vec3{swing * std::sin(phase), 0, 0});
    }
}

}  // namespace sf::game
