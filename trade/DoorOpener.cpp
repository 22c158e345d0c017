/*
 * Slides two door leaves between closed and open positions as qualifying bodies enter and leave a
 * trigger volume. The first frame records where the leaves stand and derives the open positions,
 * so it has to run before any slide. Entries and leaves keep the list inside_, and only its change
 * from empty to one body opens the door, only its return to empty closes it.
 */
#include "trade/DoorOpener.h"

#include "core/Sounds.h"
#include "platform/audio/Audio.h"

#include <algorithm>

#include "core/TagManager.h"
#include "platform/tween/Tweens.h"

namespace sf::game {

void DoorOpener::describe(TypeBuilder<DoorOpener>& t) {
    t.field<&DoorOpener::leftDoor>("leftDoor");
    t.field<&DoorOpener::rightDoor>("rightDoor");
    t.field<&DoorOpener::targetPosLeft>("targetPosLeft");
    t.field<&DoorOpener::targetPosRight>("targetPosRight");
    t.field<&DoorOpener::targetPosLeftClose>("targetPosLeftClose");
    t.field<&DoorOpener::targetPosRightClose>("targetPosRightClose");
    t.operation<&DoorOpener::OpenDoor>("OpenDoor");
    t.operation<&DoorOpener::CloseDoor>("CloseDoor");
}

void DoorOpener::onFirstFrame() {
    leftDoor = object().child(0);
    rightDoor = object().child(1);
    // The placed position counts as closed: a left leaf at x = 2 opens to 1.25, a right leaf at x
    // = 3 to 3.75.
    if (SceneObject* l = leftDoor.get()) {
        targetPosLeftClose = l->position();
        targetPosLeft = targetPosLeftClose - Vec3{kSlide, 0, 0};
    }
    if (SceneObject* r = rightDoor.get()) {
        targetPosRightClose = r->position();
        targetPosRight = targetPosRightClose + Vec3{kSlide, 0, 0};
    }
}

bool DoorOpener::Qualifies(const SceneObject& o) {
    return o.compareTag(TagManager::PLAYER_TAG) || o.compareTag(TagManager::CUSTOMER_TAG);
}

void DoorOpener::onBodyEntered(Collider& other) {
    if (!Qualifies(other.object())) return;
    Ref<Collider> ref = &other;
    // A body reported twice is listed once; otherwise a single leave would not empty the list.
    if (std::find(inside_.begin(), inside_.end(), ref) != inside_.end()) return;
    inside_.push_back(ref);
    if (inside_.size() == 1) OpenDoor();
}

void DoorOpener::onBodyLeft(Collider& other) {
    // By the body, not its tag: one that entered counts until it leaves.
    auto it = std::find(inside_.begin(), inside_.end(), Ref<Collider>(&other));
    // A body that was not counted must not close the door, even when the list is already empty.
    if (it == inside_.end()) return;
    inside_.erase(it);
    // Bodies gone without a leave (none should be) do not hold the door.
    std::erase_if(inside_, [](const Ref<Collider>& c) { return !c.get(); });
    if (inside_.empty()) CloseDoor();
}

void DoorOpener::onDeactivated() { inside_.clear(); }

// Stops slides still under way first, so that a door reversed halfway does not have two tweens
// pulling one leaf in opposite directions.
void DoorOpener::slide(Vec3 left, Vec3 right) {
    leftTween_.kill();
    rightTween_.kill();
    if (SceneObject* l = leftDoor.get()) leftTween_ = moveTo(*l, left, kSlideSeconds);
    if (SceneObject* r = rightDoor.get()) rightTween_ = moveTo(*r, right, kSlideSeconds);
}

void DoorOpener::OpenDoor() {
    slide(targetPosLeft, targetPosRight);
    Audio::of(runtime()).play(Sounds::Door, 0.35f);
}

void DoorOpener::CloseDoor() {
    slide(targetPosLeftClose, targetPosRightClose);
    Audio::of(runtime()).play(Sounds::Door, 0.3f, 0.9f);
}

}  // namespace sf::game
