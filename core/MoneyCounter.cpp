/*
 * Turns each new balance into three animations driven by elapsed time: a counting number, a scale
 * bounce and rising gain labels. Show sets the target and restarts the ages, and onFrame advances
 * the ages and draws from them. A negative bounce or popup age means idle. The popup states run
 * parallel to the label list, so onCreated has to size them before a gain can show a label.
 */
#include "core/MoneyCounter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/InterfacePoint.h"
#include "core/TagManager.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/TextLabel.h"

namespace sf::game {

void MoneyCounter::describe(TypeBuilder<MoneyCounter>& t) {
    t.field<&MoneyCounter::label>("label");
    t.field<&MoneyCounter::punch>("punch");
    t.field<&MoneyCounter::countSeconds>("countSeconds");
    t.field<&MoneyCounter::punchScale>("punchScale");
    t.field<&MoneyCounter::punchSeconds>("punchSeconds");
    t.field<&MoneyCounter::popups>("popups");
    t.field<&MoneyCounter::popupRise>("popupRise");
    t.field<&MoneyCounter::popupSeconds>("popupSeconds");
    t.field<&MoneyCounter::gatherSeconds>("gatherSeconds");
    t.field<&MoneyCounter::popupHeight>("popupHeight");
}

void MoneyCounter::onCreated() {
    // Each bounce is scaled from this stored size, so a punch that restarts midway does not
    // compound.
    if (SceneObject* p = punch.get()) restScale_ = p->localScale();
    popupState_.assign(popups.size(), Popup{});
    for (const Ref<TextLabel>& r : popups)
        if (TextLabel* l = r.get()) l->object().setActive(false);
}

// A new balance retargets the count from the number reached so far: at 60 on the way to 100,
// Show(130) counts from 60 to 130 but announces +30, since the gain is measured from the old
// target.
void MoneyCounter::Show(int32_t balance) {
    if (!started_) {
        started_ = true;
        shown_ = from_ = balance;
        to_ = balance;
        // A full age marks the count as finished, so onFrame leaves the opening balance alone.
        countAge_ = countSeconds;
        writeLabel();
        return;
    }
    if (balance == to_) return;
    const int32_t before = to_;
    from_ = shown_;
    to_ = balance;
    countAge_ = 0;
    // The difference of two int32 balances can exceed int32, so it is taken in 64 bits and capped.
    if (balance > before) gain(int32_t(std::min<int64_t>(int64_t(balance) - before, INT32_MAX)));
    // A change that arrives while nothing else moves the label still shows in this frame.
    writeLabel();
}

void MoneyCounter::gain(int32_t amount) {
    punchAge_ = 0;
    if (popupState_.empty()) return;
    // Gains close together add up on the newest label while it is young.
    if (newest_ >= 0) {
        Popup& p = popupState_[size_t(newest_)];
        // Merging leaves the age alone, so the window runs from the first gain: with 0.3 seconds,
        // gains at 0, 0.1 and 0.2 share a label and one at 0.35 takes another. The lower bound
        // rejects a label already freed.
        if (p.age >= 0 && p.age < gatherSeconds) {
            p.amount = int32_t(std::min<int64_t>(int64_t(p.amount) + amount, INT32_MAX));
            if (TextLabel* l = popups[size_t(newest_)].get()) l->text = "+" + std::to_string(p.amount);
            return;
        }
    }
    // A free label, or the oldest one.
    int pick = -1;
    float oldest = -1;
    for (size_t i = 0; i < popupState_.size(); ++i) {
        if (popupState_[i].age < 0) {
            pick = int(i);
            break;
        }
        if (popupState_[i].age > oldest) {
            oldest = popupState_[i].age;
            pick = int(i);
        }
    }
    TextLabel* l = popups[size_t(pick)].get();
    if (!l) return;
    Popup& p = popupState_[size_t(pick)];
    p.age = 0;
    p.amount = amount;
    p.start = popupStart(*l);
    newest_ = pick;
    l->text = "+" + std::to_string(amount);
    l->color.a = 1;
    l->object().setLocalPosition(p.start);
    l->object().setActive(true);
}

Vec3 MoneyCounter::popupStart(const TextLabel& l) const {
    // Above the player where the game camera sees it; without a player, under the money label.
    SceneObject* player = player_.get();
    if (!player) {
        for (SceneObject* root : runtime().roots()) {
            if (root->activeInHierarchy() && root->compareTag(TagManager::PLAYER_TAG)) {
                player = root;
                break;
            }
        }
        // Cached from a const method; storing null leaves the search to be repeated for the next
        // popup.
        const_cast<MoneyCounter*>(this)->player_ = player;
    }
    const SceneObject* parent = l.object().parent();
    if (player && parent) {
        const Vec3 world = InterfacePointOfWorld(runtime(), player->position() + Vec3{0, popupHeight, 0});
        Vec3 local = parent->inverseTransformPoint(world);
        local.z = 0;
        return local;
    }
    return l.object().localPosition();
}

void MoneyCounter::writeLabel() {
    TextLabel* l = label.get();
    const int32_t v = int32_t(std::llround(shown_));
    // written_ starts at 0, so without anyWritten_ an opening balance of 0 would not reach the
    // label.
    if (!l || (anyWritten_ && v == written_)) return;
    anyWritten_ = true;
    written_ = v;
    l->text = std::to_string(v);
}

void MoneyCounter::onFrame() {
    const float dt = runtime().deltaTime();
    if (countAge_ < countSeconds) {
        countAge_ += dt;
        const float u = countSeconds > 0 ? std::clamp(countAge_ / countSeconds, 0.0f, 1.0f) : 1.0f;
        // Fast start, slow finish: halfway through the time eased is 0.75, so a count from 100 to
        // 200 reads 175.
        const float eased = 1 - (1 - u) * (1 - u);
        shown_ = from_ + (double(to_) - from_) * double(eased);
        if (u >= 1) shown_ = to_;
        writeLabel();
    }
    if (punchAge_ >= 0) {
        punchAge_ += dt;
        const float u = punchSeconds > 0 ? std::clamp(punchAge_ / punchSeconds, 0.0f, 1.0f) : 1.0f;
        // Half a sine wave: the factor is 1 at both ends and punchScale in the middle.
        const float k = 1 + (punchScale - 1) * std::sin(3.14159265f * u);
        if (SceneObject* p = punch.get()) p->setLocalScale(restScale_ * k);
        if (u >= 1) punchAge_ = -1;
    }
    for (size_t i = 0; i < popupState_.size(); ++i) {
        Popup& p = popupState_[i];
        if (p.age < 0) continue;
        p.age += dt;
        TextLabel* l = popups[i].get();
        const float u = popupSeconds > 0 ? std::clamp(p.age / popupSeconds, 0.0f, 1.0f) : 1.0f;
        if (!l) continue;
        if (u >= 1) {
            p.age = -1;
            l->object().setActive(false);
            continue;
        }
        l->object().setLocalPosition(p.start + Vec3{0, popupRise * (1 - (1 - u) * (1 - u)), 0});
        // Full for the first half, then fading out.
        l->color.a = u < 0.5f ? 1 : 1 - (u - 0.5f) * 2;
    }
}

}  // namespace sf::game
