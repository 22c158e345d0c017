/*
 * Sells the desk's products one at a time. A timer calls SellingFunction each second, which starts
 * the StartSelling routine when products lie there and no sale is running; the routine picks the
 * ready front buyer, fills the slider and lets ProductBuy complete the sale. isInTrigger spans the
 * whole routine and keeps a second sale from starting.
 */
#include "trade/SellProductToCustomer.h"

#include "core/Sounds.h"
#include "platform/audio/Audio.h"

#include "core/Events.h"
#include "platform/tween/TransformTweens.h"
#include "platform/world/Collider.h"
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerQueue.h"
#include "production/StackSystem.h"

namespace sf::game {

void SellProductToCustomer::onFirstFrame() {
    if (SceneObject* p = object().parent()) productSellDesk = p->getComponentInParent<ProductSellDesk>();
    // A station already linked is kept; the search only fills an empty link.
    if (!addMaterialToDesk) addMaterialToDesk = object().getComponentInChildren<AddMaterialToDesk>(true);
    hideSlider();
    invokeRepeating<&SellProductToCustomer::SellingFunction>(2.0f, 1.0f);
}

void SellProductToCustomer::hideSlider() {
    if (Slider* s = slider.get()) {
        s->setValue(0);
        s->object().setActive(false);
    }
}

void SellProductToCustomer::onBodyLeft(Collider&) { hideSlider(); }

void SellProductToCustomer::SellingFunction() {
    if (!isInTrigger && !productsToSell.empty()) startRoutine(StartSelling());
}

Routine SellProductToCustomer::StartSelling() {
    // Only Refs live across the waits below: the desk and the buyer are looked up in a scope
    // that ends before the first one.
    Ref<SceneObject> customerSeller;
    {
        ProductSellDesk* desk = productSellDesk.get();
        CustomerBuyerController* front = desk ? desk->readyFront() : nullptr;
        // Leaves before isInTrigger is set, so a tick without a ready buyer does not block the
        // next one.
        if (!front) co_return;
        customerSeller = &front->object();
    }
    isInTrigger = true;
    const float timeToBuy = 0.25f;
    float elapsedTime = 0;
    do {
        // Time is added before each wait, and the sale ends on the first frame at or past the
        // limit: with frames of 0.1 s it takes three, and clamp01 holds the last value at 1.
        elapsedTime += runtime().deltaTime();
        if (Slider* s = slider.get()) s->setValue(clamp01(elapsedTime / timeToBuy));
        co_await nextFrame();
    } while (elapsedTime < timeToBuy);
    if (Slider* s = slider.get()) s->object().setActive(false);
    // The Ref yields null if the buyer was destroyed during the wait, and ProductBuy then does
    // nothing.
    ProductBuy(customerSeller.get());
    isInTrigger = false;  // also when the buyer vanished meanwhile, so selling goes on
}

void SellProductToCustomer::ProductBuy(SceneObject* customerSeller) {
    if (!customerSeller) return;
    auto* cb = customerSeller->getComponent<CustomerBuyerController>();
    if (!cb || cb->isProductBought) return;
    ProductSellDesk* desk = productSellDesk.get();
    // The buyer leaves the queue before the event is raised, so that the others compute their new
    // places without it.
    cb->leaveQueue(desk);
    Events::ProductSelled.raise(desk);
    Audio::of(runtime()).play(Sounds::Sale, 0.8f);
    // Destroyed products (none in normal play) are dropped from the top first.
    while (!productsToSell.empty() && !productsToSell.back()) productsToSell.pop_back();
    if (!productsToSell.empty()) {
        SceneObject* product = productsToSell.back().get();
        productsToSell.pop_back();
        // The jump below aims at a local position, so the product must be the buyer's child first.
        product->setParent(customerSeller, true);
        Vec3 hand = cb->customerBuyItem ? cb->customerBuyItem->localPosition() : Vec3();
        localJumpTo(*product, hand, 0.5f, 1, 0.2f);
        // The pile is laid out again without the product just taken.
        if (AddMaterialToDesk* drop = addMaterialToDesk.get())
            if (StackSystem* layout = drop->_stackSystem.get()) layout->SetTheStackPositonBack(productsToSell);
    }
    if (MoneyManager* mm = moneyManager.get()) mm->startRoutine(mm->MoneyEarned(mm->spawnPosition, sellPrice));
    CustomerQueue::setTrigger(*customerSeller, "a");
    // The delay leaves the buyer ten seconds to walk out before it is removed together with the
    // product it carries.
    runtime().destroy(customerSeller, 10.0f);
    isInTrigger = false;
}

}  // namespace sf::game
