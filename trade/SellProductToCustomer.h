#pragma once
// The selling spot of the sales desk: once a second, if products lie on the desk and the
// front buyer is ready, a 0.25 s sale hands the most recently laid product to the buyer, who
// leaves, and the money pile lays out `sellPrice` notes. The player need not be present.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Slider.h"
#include "trade/MoneyManager.h"
#include "trade/ProductSellDesk.h"
#include "production/AddMaterialToDesk.h"
#include "production/StationLinks.h"

namespace sf {
class Collider;
}

namespace sf::game {

class SellProductToCustomer : public Component, public ISalesPile {
public:
    std::vector<Ref<SceneObject>> productsToSell;  // laying order; the last is sold first
    Ref<ProductSellDesk> productSellDesk;          // found in the ancestors
    Ref<Slider> slider;
    bool isInTrigger = false;                      // a sale is in progress
    int sellPrice = 5;                             // notes per sale
    Ref<AddMaterialToDesk> addMaterialToDesk;      // the drop-off station; its layout holds the pile
    Ref<MoneyManager> moneyManager;

    void onFirstFrame();
    void onBodyLeft(Collider& other);
    void SellingFunction();
    Routine StartSelling();
    void ProductBuy(SceneObject* customerSeller);

    std::vector<Ref<SceneObject>>& ProductsToSell() override { return productsToSell; }

    static void describe(TypeBuilder<SellProductToCustomer>& t) {
        t.field<&SellProductToCustomer::productsToSell>("productsToSell");
        t.field<&SellProductToCustomer::productSellDesk>("productSellDesk");
        t.field<&SellProductToCustomer::slider>("slider");
        t.field<&SellProductToCustomer::isInTrigger>("isInTrigger");
        t.field<&SellProductToCustomer::sellPrice>("sellPrice");
        t.field<&SellProductToCustomer::addMaterialToDesk>("addMaterialToDesk");
        t.field<&SellProductToCustomer::moneyManager>("moneyManager");
        t.operation<&SellProductToCustomer::SellingFunction>("SellingFunction");
    }

private:
    void hideSlider();
};

}  // namespace sf::game
