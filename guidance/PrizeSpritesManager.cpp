/*
 * Fills a prize picture by a step per completed level and lets the player claim it from a button.
 * A completion event runs ShowSprites, which starts the count, and ReplaceSprites, which draws the
 * current prize at its old fill. IncreaseAmount writes the coming result to the save first, then
 * animates the bar, and the fields catch up when the animation ends. A full bar arms the button
 * through addClaimListener before IncreaseOrder moves on. Prize indexes refer to the list as
 * sorted in onFirstFrame.
 */
#include "guidance/PrizeSpritesManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Events.h"
#include "core/Helper.h"
#include "core/PrefKeys.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace sf::game {

void PrizeSpritesManager::describe(TypeBuilder<PrizeSpritesManager>& t) {
    t.field<&PrizeSpritesManager::_slider>("_slider");
    t.field<&PrizeSpritesManager::destroyAfterLoad>("destroyAfterLoad");
    t.field<&PrizeSpritesManager::prizeSpritesOrder>("prizeSpritesOrder");
    t.field<&PrizeSpritesManager::prizeSprites>("prizeSprites");
    t.field<&PrizeSpritesManager::percentage>("percentage");
    t.field<&PrizeSpritesManager::percentageText>("percentageText");
    t.field<&PrizeSpritesManager::prizeSpriteArea>("prizeSpriteArea");
    t.field<&PrizeSpritesManager::light>("light");
    t.field<&PrizeSpritesManager::sliderBackground>("sliderBackground");
    t.field<&PrizeSpritesManager::fillImage>("fillImage");
    t.field<&PrizeSpritesManager::fillArea>("fillArea");
    t.field<&PrizeSpritesManager::nextButton>("nextButton");
    t.field<&PrizeSpritesManager::getImage>("getImage");
    t.field<&PrizeSpritesManager::nextImage>("nextImage");
    t.operation<&PrizeSpritesManager::ShowSprites>("ShowSprites");
    t.operation<&PrizeSpritesManager::ReplaceSprites>("ReplaceSprites");
    t.operation<&PrizeSpritesManager::HideSprites>("HideSprites");
}

// For example 62.5 gives "62%" and 63.5 gives "64%".
std::string PrizeSpritesManager::percentText(float value) {
    // nearbyint rounds halves to even in the default rounding mode.
    return std::to_string(int64_t(std::nearbyint(value))) + "%";
}

// Missing keys are written with their starting values, so the fields and the save agree from here
// on. Without a store the fields keep their defaults.
void PrizeSpritesManager::onCreated() {
    PreferenceStore* p = runtime().prefs();
    if (!p) return;
    if (!p->hasKey(PrefKeys::PrizeSpriteOrder)) p->setInt(PrefKeys::PrizeSpriteOrder, 0);
    prizeSpritesOrder = p->getInt(PrefKeys::PrizeSpriteOrder);
    if (!p->hasKey(PrefKeys::PrizeSpritePercentage)) p->setFloat(PrefKeys::PrizeSpritePercentage, 0.0f);
    percentage = p->getFloat(PrefKeys::PrizeSpritePercentage);
}

void PrizeSpritesManager::onActivated() {
    Ref<PrizeSpritesManager> self(this);
    showSubscription_ = Events::LevelCompletedEvent.subscribe([self] {
        if (PrizeSpritesManager* m = self.get()) m->ShowSprites();
    });
    replaceSubscription_ = Events::LevelCompletedEvent.subscribe([self] {
        if (PrizeSpritesManager* m = self.get()) m->ReplaceSprites();
    });
    sceneListener_ = runtime().addSceneLoadedListener([self](int) {
        if (PrizeSpritesManager* m = self.get()) m->OnSceneLoaded();
    });
}

void PrizeSpritesManager::onDeactivated() {
    if (showSubscription_) Events::LevelCompletedEvent.unsubscribe(showSubscription_);
    if (replaceSubscription_) Events::LevelCompletedEvent.unsubscribe(replaceSubscription_);
    if (sceneListener_) runtime().removeSceneLoadedListener(sceneListener_);
    showSubscription_ = replaceSubscription_ = sceneListener_ = 0;
}

// The save holds index + 1 so that 0 can mean nothing owed. With four prizes a stored 3 gives
// index 2, while 0 or 5 gives -1.
int32_t PrizeSpritesManager::owedClaim() const {
    PreferenceStore* p = runtime().prefs();
    int32_t v = p ? p->getInt(PrefKeys::PrizeSpriteClaim) : 0;
    return v >= 1 && v <= prizeCount() ? v - 1 : -1;
}

void PrizeSpritesManager::onFirstFrame() {
    if (SceneObject* area = prizeSpriteArea.get()) _slider = area->getComponent<Slider>();
    // A prize won in an earlier run and never claimed: the button offers it at once (it
    // stays with the level panel even when this panel has left). The list is still in its
    // designed order here, as the index was taken from the sorted list: sort first.
    std::stable_sort(prizeSprites.begin(), prizeSprites.end(),
                     [](const PrizeSprites& a, const PrizeSprites& b) { return a.order < b.order; });
    if (int32_t owed = owedClaim(); owed >= 0) {
        addClaimListener(owed);
        setButtonPicture(getImage);
    }
    // Reached when every prize is won, and also for an empty list, where 0 > -1. It comes after
    // the claim listener is added, so an owed reward is still offered although the panel hides.
    if (prizeSpritesOrder > prizeCount() - 1) {
        object().setActive(false);
        return;
    }
    ReplaceSprites();
}

void PrizeSpritesManager::ReplaceSprites() {
    // After the last win the index equals the prize count until the panel leaves; a completion in
    // that time must not read past the list.
    if (prizeSpritesOrder < 0 || prizeSpritesOrder > prizeCount() - 1) return;
    const PrizeSprites& prize = prizeSprites[size_t(prizeSpritesOrder)];
    if (Image* bg = sliderBackground.get()) {
        bg->sprite = prize.maskedVersion;
        bg->setNativeSize();
        // Copied after setNativeSize, so the fill area takes the size of the new silhouette and
        // not that of the previous prize.
        if (RectTransform* area = fillArea.get())
            if (auto* bgRect = bg->getComponent<RectTransform>()) area->sizeDelta = bgRect->sizeDelta;
    }
    if (Image* fill = fillImage.get()) {
        fill->sprite = prize.original;
        fill->imageType = ImageType::Filled;
        fill->fillMethod = FillMethod::Vertical;
    }
    if (TextLabel* l = percentageText.get()) l->text = percentText(percentage);
    if (Slider* s = _slider.get()) s->setValue(percentage);
}

void PrizeSpritesManager::ShowSprites() {
    scaleTo(object(), Vec3{1, 1, 1}, 1.0f).setEase(Ease::InOutCirc);
    // The button stays at zero scale until the count ends; IncreaseAmount brings it back when the
    // bar's animation completes.
    if (SceneObject* b = nextButton.get()) b->setLocalScale({0, 0, 0});
    if (TextLabel* l = percentageText.get()) l->color.a = 1;
    startRoutine(IncreaseAmount());
}

void PrizeSpritesManager::setButtonPicture(const std::string& sprite) {
    SceneObject* b = nextButton.get();
    Image* img = b ? b->getComponent<Image>() : nullptr;
    if (!img) return;
    img->sprite = sprite;
    img->setNativeSize();
}

Routine PrizeSpritesManager::IncreaseAmount() {
    // At 75 this step reaches 100 and wins the prize, hence the claim picture. It is also kept
    // while an earlier prize still waits on the button, since the next click pays that one. The
    // tolerance absorbs float error.
    setButtonPicture(std::fabs(percentage - 75) < 0.1f || claimListenerPrize_ >= 0 ? getImage : nextImage);
    if (Image* l = light.get()) {
        l->setEnabled(false);
        l->object().setLocalScale({0, 0, 0});
    }
    if (SceneObject* b = nextButton.get()) b->setLocalScale({0, 0, 0});

    // This completion is saved now, before the count shows it: a game closed during the
    // count finds the prize moved on when it starts again.
    Slider* bar = _slider.get();
    float reached = percentage + kStep;
    // The min and max pair keeps the clamp valid even if the bar's bounds are reversed.
    if (bar) reached = std::clamp(reached, std::min(bar->minValue, bar->maxValue), std::max(bar->minValue, bar->maxValue));
    if (PreferenceStore* p = runtime().prefs()) {
        // For prize index 2 at 75 percent, reached is 100 and the save becomes claim 3, order 3,
        // fill 0. The fields still say index 2 and 75, which the animation below and its
        // completion step rely on.
        if (std::fabs(reached - 100) < 0.1f) {
            p->setInt(PrefKeys::PrizeSpriteClaim, prizeSpritesOrder + 1);
            p->setInt(PrefKeys::PrizeSpriteOrder, prizeSpritesOrder + 1);
            p->setFloat(PrefKeys::PrizeSpritePercentage, 0.0f);
        } else {
            p->setFloat(PrefKeys::PrizeSpritePercentage, reached);
        }
    }

    co_await seconds(1.5f);
    // Fetched again because the bar may have gone during the wait. The tween callbacks below look
    // up their references on each call for the same reason.
    bar = _slider.get();
    if (!bar) co_return;
    Ref<PrizeSpritesManager> self(this);
    Ref<Slider> barRef(bar);
    tweenFloat(
        bar->object(), [barRef] { return barRef->value(); }, [barRef](float v) { barRef->setValue(v); },
        percentage + kStep, 1.0f)
        .onUpdate([self, barRef] {
            PrizeSpritesManager* m = self.get();
            Slider* s = barRef.get();
            // The label follows the bar's present value, so the number and the picture rise
            // together.
            if (m && s)
                if (TextLabel* l = m->percentageText.get()) l->text = percentText(s->value());
        })
        .onComplete([self, barRef] {
            PrizeSpritesManager* m = self.get();
            Slider* s = barRef.get();
            if (!m || !s) return;
            if (SceneObject* b = m->nextButton.get()) scaleTo(*b, Vec3{1.7f, 1.7f, 1.7f}, 0.5f);
            if (Image* l = m->light.get()) {
                SceneObject& glow = l->object();
                // One spin at a time: each count would otherwise add another endless loop.
                killTweensOf(glow);
                l->setEnabled(true);
                scaleTo(glow, Vec3{1, 1, 1}, 0.5f);
                localRotateTo(glow, Vec3{0, 0, 360}, 1.0f, RotateMode::Euler).setLoops(-1);
            }
            // The listener must be added first, because IncreaseOrder raises the index and the
            // button would otherwise pay the following prize.
            if (std::fabs(s->value() - 100) < 0.1f) {
                m->addClaimListener(m->prizeSpritesOrder);
                m->IncreaseOrder();
            } else {
                m->percentage = s->value();
                if (PreferenceStore* p = m->runtime().prefs()) p->setFloat(PrefKeys::PrizeSpritePercentage, m->percentage);
            }
        });
}

// The listener needs its own id to remove itself, but the id is known only once addListener has
// returned. A shared cell bridges this: the lambda holds the cell, and the id is written into it
// afterwards.
void PrizeSpritesManager::addClaimListener(int32_t index) {
    SceneObject* b = nextButton.get();
    Button* button = b ? b->getComponent<Button>() : nullptr;
    if (!button) return;
    claimListenerPrize_ = index;
    // The reward is paid once: the listener takes itself off the button, marks the reward
    // paid in the save, then pays.
    auto id = std::make_shared<int>(0);
    Ref<PrizeSpritesManager> self(this);
    Ref<Button> buttonRef(button);
    *id = button->addListener([self, buttonRef, id, index] {
        if (Button* btn = buttonRef.get()) btn->removeListener(*id);
        PrizeSpritesManager* m = self.get();
        if (!m || index < 0 || index >= m->prizeCount()) return;
        // Cleared only if it still names this prize, as a later win may have put its own index
        // here.
        if (m->claimListenerPrize_ == index) m->claimListenerPrize_ = -1;
        // The same check for the save: paying index 2 clears a stored 3, but a stored 4 belongs to
        // the next prize and stays owed.
        if (PreferenceStore* p = m->runtime().prefs(); p && p->getInt(PrefKeys::PrizeSpriteClaim) == index + 1)
            p->setInt(PrefKeys::PrizeSpriteClaim, 0);
        m->prizeSprites[size_t(index)].claimEvent.invoke();
    }, "PrizeSpritesManager.claimEvent");
}

// Brings the fields level with what IncreaseAmount saved before the count. The finished picture
// stays up, since ReplaceSprites is not called here and draws the next prize only at the next
// completion. With four prizes, going from 3 to 4 marks the panel to leave.
void PrizeSpritesManager::IncreaseOrder() {
    prizeSpritesOrder += 1;
    percentage = 0;
    if (PreferenceStore* p = runtime().prefs()) {
        p->setInt(PrefKeys::PrizeSpriteOrder, prizeSpritesOrder);
        p->setFloat(PrefKeys::PrizeSpritePercentage, 0.0f);
    }
    if (prizeSpritesOrder >= prizeCount()) destroyAfterLoad = true;
}

void PrizeSpritesManager::OnSceneLoaded() {
    if (destroyAfterLoad) startRoutine(DestroyAfterSeconds(1));
}

// Only switches the object off after the delay; nothing is destroyed.
Routine PrizeSpritesManager::DestroyAfterSeconds(float secs) {
    co_await seconds(secs);
    // The button stays with the level panel: it offers a claim only while one is owed.
    if (claimListenerPrize_ < 0) setButtonPicture(nextImage);
    object().setActive(false);
}

void PrizeSpritesManager::HideSprites() {
    // Works on the prize area alone, whereas ShowSprites scales this component's own object.
    if (prizeSpriteArea) startRoutine(Helper::ScaleChanger(prizeSpriteArea, {1, 1, 1}, {0, 0, 0}, 1.0f));
}

}  // namespace sf::game
