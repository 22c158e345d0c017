#include "trade/TradeTypes.h"

#include "platform/anim/StateBehaviour.h"
#include "trade/AIBuyerGoingExitState.h"
#include "trade/AICustomerBuyerGoesLineState.h"
#include "trade/AICustomerCreatedState.h"
#include "trade/AICustomerGoesLineState.h"
#include "trade/AIGoingExitState.h"
#include "trade/BuyProductFromCustomer.h"
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerBuyerOnTheLineState.h"
#include "trade/CustomerSellerController.h"
#include "trade/CustomerSellerOnTheLineState.h"
#include "trade/MoneyManager.h"
#include "trade/MoneyMovement.h"
#include "trade/ProductRecieveDesk.h"
#include "trade/ProductSellDesk.h"
#include "trade/SellProductToCustomer.h"

namespace sf::game {

void registerTradeTypes() {
    typeOf<ProductRecieveDesk>();
    typeOf<ProductSellDesk>();
    typeOf<CustomerSellerController>();
    typeOf<CustomerBuyerController>();
    typeOf<BuyProductFromCustomer>();
    typeOf<SellProductToCustomer>();
    typeOf<MoneyManager>();
    typeOf<MoneyMovement>();
    registerStateBehaviour<AICustomerCreatedState>("AICustomerCreatedState");
    registerStateBehaviour<AICustomerGoesLineState>("AICustomerGoesLineState");
    registerStateBehaviour<CustomerSellerOnTheLineState>("CustomerSellerOnTheLineState");
    registerStateBehaviour<AIGoingExitState>("AIGoingExitState");
    registerStateBehaviour<AICustomerBuyerGoesLineState>("AICustomerBuyerGoesLineState");
    registerStateBehaviour<CustomerBuyerOnTheLineState>("CustomerBuyerOnTheLineState");
    registerStateBehaviour<AIBuyerGoingExitState>("AIBuyerGoingExitState");
}

}  // namespace sf::game
