/*
 * Runs the player's purchases from the front seller. Contact with the trigger volume starts
 * StartBuying, which fills the slider over several frames and then calls ProductBuy to charge,
 * create the item and send the seller off. Two flags tie the handlers to the routine: isInTrigger
 * lets a departure stop a running fill, and oneTime keeps further contact calls from starting a
 * second one. A finished purchase starts the routine again for the next seller.
 */
#include "trade/BuyProductFromCustomer.h"

#include "core/Events.h"
#include "core/PrefKeys.h"
#include "core/TagManager.h"
#include "guidance/TutorialManager.h"
#include "platform/tween/TransformTweens.h"
#include "platform/world/Collider.h"
#include "trade/CustomerQueue.h"
#include "trade/CustomerSellerController.h"
#include "core/UISecondManager.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"

namespace sf::game {

void BuyProductFromCustomer::findLinks() {
    // Fills only links that are still unset, so it can run repeatedly and keeps links set
    // beforehand.
    if (!productRecieveDesk)
        if (SceneObject* p = object().parent()) productRecieveDesk = p->getComponentInParent<ProductRecieveDesk>();
    if (!dirtyMaterials) dirtyMaterials = object().getComponentInChildren<GetDirtyProducts>(true);
    if (!_stackSystem) _stackSystem = object().getComponent<StackSystem>();
}

void BuyProductFromCustomer::onFirstFrame() {
    findLinks();
    showSlider(false);
}

// The pick-up station may ask before this spot's first frame.
StackSystem* BuyProductFromCustomer::ReceivingStackSystem() {
    findLinks();
    return _stackSystem.get();
}

void BuyProductFromCustomer::showSlider(bool on) {
    if (Slider* s = slider.get()) {
        if (!on) s->setValue(0);
        s->object().setActive(on);
    }
}

void BuyProductFromCustomer::onBodyStays(Collider& other) {
    // Contact calls repeat while the player stands here. If no seller is ready, StartBuying
    // returns with oneTime still true, so the next call tries again.
    if (other.object().tag() != TagManager::PLAYER_TAG || !oneTime) return;
    isInTrigger = true;
    startRoutine(StartBuying());
}

void BuyProductFromCustomer::onBodyLeft(Collider& other) {
    if (other.object().tag() == TagManager::PLAYER_TAG) {
        isInTrigger = false;
        oneTime = true;
    }
    showSlider(false);
}

Routine BuyProductFromCustomer::StartBuying() {
    // Only Refs live across the waits below: the desk and the seller are looked up in a scope
    // that ends before the first one.
    Ref<SceneObject> customerSeller;
    {
        ProductRecieveDesk* desk = productRecieveDesk.get();
        CustomerSellerController* front = desk ? desk->readyFront() : nullptr;
        if (!front || !isInTrigger) co_return;
        customerSeller = &front->object();
    }
    oneTime = false;
    showSlider(true);
    const float timeToBuy = 0.5f;
    float elapsedTime = 0;
    // Time is added before the wait, so the first frame counts: steps of 0.125 s show 0.25, 0.5,
    // 0.75 and 1. A step past the end is clamped to 1.
    while (elapsedTime < timeToBuy) {
        if (!isInTrigger) co_return;  // the leave handler has reset and hidden the slider
        elapsedTime += runtime().deltaTime();
        if (Slider* s = slider.get()) s->setValue(clamp01(elapsedTime / timeToBuy));
        co_await nextFrame();
    }
    // Hides the slider without resetting it; the next fill overwrites the old value before its
    // first wait.
    if (Slider* s = slider.get()) s->object().setActive(false);
    ProductBuy(customerSeller.get());
}

void BuyProductFromCustomer::ProductBuy(SceneObject* customerSeller) {
    // The seller can disappear during the fill; reopening oneTime lets contact start another
    // purchase.
    if (!customerSeller) {
        oneTime = true;
        return;
    }
    auto* cs = customerSeller->getComponent<CustomerSellerController>();
    if (!cs || cs->isProductSelled) return;
    Runtime& rt = runtime();
    UISecondManager* wallet = UISecondManager::instance.get();
    if (wallet) wallet->ScoreAdd(-buyPrice);
    ProductRecieveDesk* desk = productRecieveDesk.get();
    // The seller leaves the queue before ProductBought is raised, so listeners see the line
    // without it.
    cs->leaveQueue(desk);
    Events::ProductBoughtWithMoney.raise(buyPrice);
    Events::ProductBought.raise(desk);
    SceneObject* hand = cs->customerSellItem.get();
    if (const Template* t = sellingItem.get()) {
        Vec3 from = hand ? hand->position() : customerSeller->position();
        SceneObject* item = rt.instantiate(*t, from, Quat());
        if (GetDirtyProducts* pile = dirtyMaterials.get()) {
            detail::roomForOneMore(pile->singleMaterial);  // the pile keeps room for twice its highest
            pile->singleMaterial.emplace_back(item);
        }
        if (StackSystem* layout = _stackSystem.get()) {
            // The drop position is read before DropPointHandle runs, the same order in which the
            // tests' layProducts fills a pile.
            if (SceneObject* drop = layout->materialDropPos.get()) jumpTo(*item, drop->position(), 0.5f, 1, 0.2f);
            layout->DropPointHandle();
        }
    }
    if (hand) hand->setActive(false);
    oneTime = true;
    CustomerQueue::setTrigger(*customerSeller, "exit");
    // The delay keeps the seller in the scene while it walks out.
    rt.destroy(customerSeller, 13.0f);
    // Serves the next seller if one is ready and the player is still here; otherwise the routine
    // ends at its first check.
    startRoutine(StartBuying());
    PreferenceStore* prefs = rt.prefs();
    // Runs for the first purchase of a save only, as the key is stored below. The spot's collider
    // then stays off until EnableBuying.
    if (prefs && !prefs->hasKey(PrefKeys::ilkalan)) {
        if (TutorialManager* tm = TutorialManager::instance.get()) {
            if (SceneObject* o = tm->arrowFirstPlaceBuyItem.get()) o->setActive(false);
            if (SceneObject* o = tm->toplaAlan.get()) o->setActive(true);
        }
        prefs->setInt(PrefKeys::ilkalan, 1);
        if (auto* box = object().getComponent<BoxCollider>()) box->setEnabled(false);
    }
}

void BuyProductFromCustomer::EnableBuying() {
    if (auto* box = object().getComponent<BoxCollider>()) box->setEnabled(true);
}

}  // namespace sf::game
