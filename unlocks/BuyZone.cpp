/*
 * Turns the player's stay in a zone into a purchase. Entering with money starts the hold routine,
 * which starts the paying routine, which moves money from the wallet into the zone step by step
 * and calls Complete once nothing remains to pay. MoneyForBuy, the wallet and the saved remainder
 * change together, while value keeps the full price for the paid bar. The free functions at the
 * end show, hide and animate scene objects for the unlock routines.
 */
#include "unlocks/BuyZone.h"

#include <algorithm>

#include "core/HapticPulse.h"
#include "core/InterfacePoint.h"
#include "core/Sounds.h"
#include "platform/audio/Audio.h"
#include "core/TagManager.h"
#include "core/UIManager.h"
#include "core/UISecondManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/world/Collider.h"
#include "platform/world/NavSystem.h"

namespace sf::game {

namespace {
// Shorter than the one second that BuyMachines and PlaceAfterBought wait, so the object has its
// full size before the zone switches off.
constexpr float kGrowSeconds = 0.75f;
}

// From 300 with a ceiling of 999, the step is 10 down to 240, then 6 down to 48 (below 150 the 6
// is merely kept), then 1 down to exactly 0.
int32_t BuyZone::StepFor(int32_t r, int32_t current, int32_t tenCeiling) {
    if (r <= 50) return 1;
    if (r < 150) return current;
    if (r < 250) return 6;
    if (r <= tenCeiling) return 10;
    return current;
}

// Without a store the zone counts as not bought.
bool BuyZone::Bought() const {
    const PreferenceStore* prefs = runtime().prefs();
    return prefs && prefs->hasKey(saveName);
}

int32_t BuyZone::Balance() const {
    const UISecondManager* wallet = UISecondManager::instance.get();
    return wallet ? wallet->ScoreCheck() : 0;
}

// A balance of -4 gets 4 added; zero and positive balances are left alone.
void BuyZone::ZeroNegativeBalance() {
    const int32_t balance = Balance();
    if (balance >= 0) return;
    if (Managers::UIManager* ui = Managers::UIManager::Instance.get()) ui->ScoreAddNumeric(-balance);
}

void BuyZone::RecordPurchase() {
    PreferenceStore* prefs = runtime().prefs();
    // The group lives until the method returns, so it spans both the bought mark and the balance
    // correction.
    PreferenceStore::WriteGroup group(prefs);
    if (prefs) prefs->setInt(saveName, 1);
    ZeroNegativeBalance();
}

void BuyZone::HideCanvases() { HideZoneCanvases(object()); }

void BuyZone::ShowPrice() {
    if (TextLabel* t = moneyTxt.get()) t->setText(std::to_string(MoneyForBuy));
}

void BuyZone::onCreated() {
    SceneObject* label = object().child(0);
    SceneObject* bars = object().child(1);
    if (!moneyTxt && label) moneyTxt = label->getComponentInChildren<TextLabel>(true);
    if (bars && (!slider || !waitBeforeBuySlider)) {
        std::vector<Slider*> found;
        bars->getComponentsInChildren<Slider>(found, true);
        // Links that are already set are kept. With a single slider under the bars, the hold bar
        // stays empty, which is why each use checks for null.
        if (!slider && !found.empty()) slider = found[0];
        if (!waitBeforeBuySlider && found.size() > 1) waitBeforeBuySlider = found[1];
    }
}

void BuyZone::onActivated() { CheckIfAlreadyBuy(); }

void BuyZone::onFirstFrame() {
    if (Slider* s = slider.get()) s->maxValue = float(MoneyForBuy);
    ShowPrice();
    // The full price has to be captured before the saved remainder replaces MoneyForBuy below.
    // With a price of 100 and 40 still to pay, the paid bar then shows 60.
    value = MoneyForBuy;
    if (CheckOnFirstFrame()) {
        CheckIfAlreadyBuy();
        // If the check left the zone inactive, there is no payment to resume.
        if (!object().activeInHierarchy()) return;
    }
    const PreferenceStore* prefs = runtime().prefs();
    const std::string key = RemainderKey();
    if (prefs && prefs->hasKey(key)) {
        MoneyForBuy = prefs->getInt(key);
        if (Slider* s = slider.get()) s->setValue(float(value - MoneyForBuy));
        ShowPrice();
    }
}

void BuyZone::onBodyEntered(Collider& other) {
    // The balance is tested at entry, so coming in with an empty wallet starts no hold.
    if (!other.object().compareTag(TagManager::PLAYER_TAG) || Balance() <= 0) return;
    player = Ref<SceneObject>(&other.object());
    StartBuy = startRoutine(CheckIfUserStillOn());
}

void BuyZone::onBodyLeft(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    // The handle stays set after the hold has ended, so leaving in the middle of the payment also
    // drains the full hold bar.
    if (StartBuy) {
        stopRoutine(StartBuy);
        // A zone that is switching itself off has nothing left to drain.
        if (canHostRoutines()) startRoutine(ResetSlider());
    }
    // Each tick has already saved its remainder, so stopping between ticks keeps what was paid.
    if (BuySeats) stopRoutine(BuySeats);
}

Routine BuyZone::CheckIfUserStillOn() {
    float elapsed = 0;
    do {
        elapsed += runtime().deltaTime();
        // After 0.25 seconds the bar stands at 25; the clamp stops a long last frame from pushing
        // it past 100.
        if (Slider* s = waitBeforeBuySlider.get()) s->setValue(100.0f * std::clamp(elapsed / kHoldSeconds, 0.0f, 1.0f));
        co_await nextFrame();
    } while (elapsed < kHoldSeconds);
    BuySeats = startRoutine(BuySeat());
}

// The price is tested before money is taken, so the last payment still updates the bar and label,
// and Complete follows a frame later. A zone restored with nothing left to pay completes without
// taking more.
Routine BuyZone::BuySeat() {
    // A tick a frame would buzz: the paying sound ticks at most every kTickSoundGap seconds,
    // climbing in pitch while the payment goes on.
    constexpr double kTickSoundGap = 0.08;
    // Far enough in the past that the first tick sounds at once.
    double lastTickSound = -1e9;
    while (true) {
        if (MoneyForBuy <= 0) {
            PlayInterfaceEffect(purchaseEffect, object());
            Complete();
            co_return;
        }
        moneyDecreaseAmount = StepFor(MoneyForBuy, moneyDecreaseAmount, TenCeiling());
        // An empty wallet ends the routine; the next entry with money starts a new hold and pays
        // on from the remainder.
        if (Balance() <= 0) {
            startRoutine(ResetSlider());
            co_return;
        }
        {
            // The money taken and the remainder it leaves reach the save together.
            PreferenceStore* prefs = runtime().prefs();
            PreferenceStore::WriteGroup group(prefs);
            if (UISecondManager* wallet = UISecondManager::instance.get()) wallet->ScoreAdd(-moneyDecreaseAmount);
            MoneyForBuy -= moneyDecreaseAmount;
            if (prefs) prefs->setInt(RemainderKey(), MoneyForBuy);
        }
        HapticPulse(runtime(), kTickPulseMs);
        if (runtime().time() - lastTickSound >= kTickSoundGap) {
            lastTickSound = runtime().time();
            Audio::of(runtime()).playRising(Sounds::Zone, 0.5f);
        }
        if (Slider* s = slider.get()) s->setValue(float(value - MoneyForBuy));
        ShowPrice();
        co_await nextFrame();
    }
}

Routine BuyZone::ResetSlider() {
    Slider* bar = waitBeforeBuySlider.get();
    // Draining starts from the bar's present value: from 80 it is at 40 after 0.1 seconds.
    const float start = bar ? bar->value() : 0.0f;
    float elapsed = 0;
    while (elapsed < kResetSeconds) {
        elapsed += runtime().deltaTime();
        if (Slider* s = waitBeforeBuySlider.get()) s->setValue(start * (1.0f - std::clamp(elapsed / kResetSeconds, 0.0f, 1.0f)));
        co_await nextFrame();
    }
}

void GrowIn(SceneObject* target) {
    if (!target) return;
    // Scaling to 0 before activation keeps the object from showing at full size for a moment. It
    // ends at scale one, whatever scale it had before.
    target->setLocalScale(Vec3(0, 0, 0));
    target->setActive(true);
    // The navigation mesh was rebuilt for the object at scale 0 when it was activated; build
    // it again for its full size (floors and furniture that customers walk on and around).
    Runtime* rt = &target->runtime();
    // The callback holds the runtime and not the target, so it does not touch the object when the
    // tween ends.
    scaleTo(*target, Vec3::one(), kGrowSeconds).setEase(Ease::InBounce).onComplete([rt] {
        if (auto* nav = rt->system<NavSystem>()) nav->markDirty();
    });
}

void RevealZone(SceneObject* zone) {
    if (!zone) return;
    if (auto* box = zone->getComponent<BoxCollider>()) box->setEnabled(true);
    for (int i = 0; i < 2; ++i)
        if (SceneObject* c = zone->child(i)) c->setActive(true);
}

void HideZoneCanvases(SceneObject& zone) {
    // Just the canvas components are disabled; the child objects themselves stay active.
    for (int i = 0; i < 2; ++i)
        if (SceneObject* c = zone.child(i))
            if (auto* canvas = c->getComponent<Canvas>()) canvas->setEnabled(false);
}

void SendAnimatorTrigger(SceneObject* target, const char* trigger) {
    if (!target) return;
    if (auto* a = target->getComponentInChildren<Animator>(true)) a->setTrigger(trigger);
}

}  // namespace sf::game
