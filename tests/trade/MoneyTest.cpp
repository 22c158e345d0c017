#include "tests/trade/TradeSession.h"

#include <string>
#include <vector>

#include "platform/services/Haptics.h"
#include "trade/BuyProductFromCustomer.h"
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerSellerController.h"
#include "trade/MoneyManager.h"
#include "trade/ProductRecieveDesk.h"
#include "trade/ProductSellDesk.h"
#include "trade/SellProductToCustomer.h"

using namespace sf;
using namespace sf::game;
using namespace sf::tradetest;

namespace {
struct Money : TradeShop {
    MoneyManager* pile() { return find("SellDesk/MoneyPile")->getComponent<MoneyManager>(); }
    Vec3 local(size_t i) { return pile()->moneyList[i]->position() - pile()->moneyList[0]->position(); }
};
}  // namespace

TEST_F(Money, TenNotesFillALayerAndStartTheNext) {
    open([](PreferenceStore& p) { p.setInt(PrefKeys::moneyold, 1); });
    frames(130);  // past the 2.1 s capture of the marker
    pile()->MoneyCreaterRacing(10);
    frames(40);
    ASSERT_EQ(pile()->moneyList.size(), 10u);
    MoneyManager& m = *pile();
    ASSERT_TRUE(m.stackData);
    // Cell 9 is cell 0 one layer up.
    Vec3 d = local(9);
    EXPECT_NEAR(d.y, m.stackData->Y(), 1e-4);
    EXPECT_NEAR(std::abs(d.x) + std::abs(d.z), 0, 1e-4);
    EXPECT_NEAR(local(8).y, 0, 1e-4);
}

TEST_F(Money, TwelveNotesPayOneEachFrameAndOverlappingCollectionsPayOnce) {
    open([](PreferenceStore& p) { p.setInt(PrefKeys::moneyold, 1); });
    frames(130);
    pile()->MoneyCreaterRacing(6);
    pile()->MoneyCreaterRacing(6);  // two payouts interleave
    frames(30);
    ASSERT_EQ(pile()->moneyList.size(), 12u);
    int pulses = Haptics::of(rt()).pulseCount();
    Ref<SceneObject> player = find("Player");
    pile()->startRoutine(pile()->MoneyCollecting(player));
    frames(3);
    // The player re-enters while the first collection runs: a second snapshot.
    pile()->startRoutine(pile()->MoneyCollecting(player));
    frames(20);
    EXPECT_TRUE(pile()->moneyList.empty());
    EXPECT_EQ(balance(), 60);
    EXPECT_EQ(Haptics::of(rt()).pulseCount() - pulses, 12);
}

// Designers, the state dump and the inspector see the fields by these names in this order.
TEST(TradeTypes, FieldsAreDescribedByNameInOrder) {
    installOnce();
    struct Case {
        const TypeInfo* type;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {&typeOf<MoneyManager>(),
         {"spawnPosition", "moneyPrefab", "moneyList", "stackData", "origPoisitonOfSpawnPoint", "line", "column", "moneyCamera"}},
        {&typeOf<ProductRecieveDesk>(), {"waitTransforms", "seller_customersPrefab", "seller_customers"}},
        {&typeOf<ProductSellDesk>(), {"waitTransforms", "seller_customersPrefab", "seller_customers"}},
        {&typeOf<CustomerSellerController>(), {"target", "isProductSelled", "customerSellItem", "isCustomerReady", "prd"}},
        {&typeOf<CustomerBuyerController>(), {"target", "isProductBought", "customerBuyItem", "isCustomerReadyToBuy", "psd"}},
        {&typeOf<BuyProductFromCustomer>(),
         {"productRecieveDesk", "sellingItem", "dirtyMaterials", "_stackSystem", "slider", "isInTrigger", "oneTime",
          "buyPrice"}},
        {&typeOf<SellProductToCustomer>(),
         {"productsToSell", "productSellDesk", "slider", "isInTrigger", "sellPrice", "addMaterialToDesk",
          "moneyManager"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const FieldInfo& f : c.type->fields) got.push_back(f.name);
        EXPECT_EQ(got, c.fields) << c.type->name;
    }
}
