#pragma once
// On a customer's root object: where it walks, whether it is ready at the front slot and
// whether it has been served. Moves up its desk's queue on the desk's notice.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "trade/ProductRecieveDesk.h"

namespace sf::game {

class CustomerSellerController : public Component {
public:
    Ref<SceneObject> target;        // wait slot while queued; the exit middle point once served
    bool isProductSelled = false;
    Ref<SceneObject> customerSellItem;       // linked in the template
    bool isCustomerReady = false;          // set on arriving at the slot named "T"; never cleared
    Ref<ProductRecieveDesk> prd;

    // The runtime's teardown runs no hooks: the destructor drops a subscription still held.
    ~CustomerSellerController() override;

    void onActivated();
    void onDeactivated();
    // Move-up notice: takes the slot matching the customer's new place in its own desk's queue.
    void UpdateLine(ProductRecieveDesk* desk);

    static void describe(TypeBuilder<CustomerSellerController>& t) {
        t.field<&CustomerSellerController::target>("target");
        t.field<&CustomerSellerController::isProductSelled>("isProductSelled");
        t.field<&CustomerSellerController::customerSellItem>("customerSellItem");
        t.field<&CustomerSellerController::isCustomerReady>("isCustomerReady");
        t.field<&CustomerSellerController::prd>("prd");
    }

private:
    int subscription_ = 0;
};

}  // namespace sf::game
