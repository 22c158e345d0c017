#pragma once
// On a customer's root object: where it walks, whether it is ready at the front slot and
// whether it has been served. Moves up its desk's queue on the desk's notice.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "trade/ProductSellDesk.h"

namespace sf::game {

class CustomerBuyerController : public Component {
public:
    Ref<SceneObject> target;        // wait slot while queued; the exit middle point once served
    bool isProductBought = false;
    Ref<SceneObject> customerBuyItem;       // linked in the template
    bool isCustomerReadyToBuy = false;          // set on arriving at the slot named "T"; never cleared
    Ref<ProductSellDesk> psd;

    // The runtime's teardown runs no hooks: the destructor drops a subscription still held.
    ~CustomerBuyerController() override;

    void onActivated();
    void onDeactivated();
    // Move-up notice: takes the slot matching the customer's new place in its own desk's queue.
    void UpdateLine(ProductSellDesk* desk);

    static void describe(TypeBuilder<CustomerBuyerController>& t) {
        t.field<&CustomerBuyerController::target>("target");
        t.field<&CustomerBuyerController::isProductBought>("isProductBought");
        t.field<&CustomerBuyerController::customerBuyItem>("customerBuyItem");
        t.field<&CustomerBuyerController::isCustomerReadyToBuy>("isCustomerReadyToBuy");
        t.field<&CustomerBuyerController::psd>("psd");
    }

private:
    int subscription_ = 0;
};

}  // namespace sf::game
