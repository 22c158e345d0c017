#pragma once
// The buying spot of the receiving desk. While the player stands in its trigger volume and
// the front seller is ready, the slider fills in 0.5 s; then the desk's price is charged
// (even into a negative balance), a new item jumps from the seller onto the receiving pile
// (the list of the pick-up station below this spot) and the seller leaves.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Slider.h"
#include "production/GetDirtyProducts.h"
#include "production/StackSystem.h"
#include "production/StationLinks.h"
#include "trade/ProductRecieveDesk.h"

namespace sf {
class Collider;
}

namespace sf::game {

class BuyProductFromCustomer : public Component, public IReceivingPile {
public:
    Ref<ProductRecieveDesk> productRecieveDesk;  // found in the ancestors
    Ref<Template> sellingItem;                   // what every purchase creates
    Ref<GetDirtyProducts> dirtyMaterials;        // its singleMaterial is the receiving pile
    Ref<StackSystem> _stackSystem;               // the receiving pile's layout, on this object
    Ref<Slider> slider;                          // purchase progress, 0..1
    bool isInTrigger = false;
    bool oneTime = true;                         // false while a purchase fills
    int buyPrice = 5;

    void onFirstFrame();
    void onBodyStays(Collider& other);
    void onBodyLeft(Collider& other);
    Routine StartBuying();
    void ProductBuy(SceneObject* customerSeller);
    // Turns the buying spot's trigger volume on again (wired to a tutorial step).
    void EnableBuying();

    StackSystem* ReceivingStackSystem() override;

    static void describe(TypeBuilder<BuyProductFromCustomer>& t) {
        t.field<&BuyProductFromCustomer::productRecieveDesk>("productRecieveDesk");
        t.field<&BuyProductFromCustomer::sellingItem>("sellingItem");
        t.field<&BuyProductFromCustomer::dirtyMaterials>("dirtyMaterials");
        t.field<&BuyProductFromCustomer::_stackSystem>("_stackSystem");
        t.field<&BuyProductFromCustomer::slider>("slider");
        t.field<&BuyProductFromCustomer::isInTrigger>("isInTrigger");
        t.field<&BuyProductFromCustomer::oneTime>("oneTime");
        t.field<&BuyProductFromCustomer::buyPrice>("buyPrice");
        t.operation<&BuyProductFromCustomer::EnableBuying>("EnableBuying");
    }

private:
    void findLinks();
    void showSlider(bool on);
};

}  // namespace sf::game
