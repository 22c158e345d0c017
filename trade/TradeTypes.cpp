/*
 * Makes the trade module's classes known to the engine in a single call: first the components,
 * then the animator state behaviours that drive sellers and buyers. A new component or state of
 * this module has to be added to the list here as well.
 */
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
#include "trade/DoorOpener.h"
#include "trade/FeedbackRaiser.h"
#include "trade/MoneyManager.h"
#include "trade/MoneyMovement.h"
#include "trade/MoneyTransformer.h"
#include "trade/ProductRecieveDesk.h"
#include "trade/ProductSellDesk.h"
#include "trade/SellProductToCustomer.h"
#include "trade/UICameraController.h"
#include "trade/VfxManager.h"

namespace sf::game {

void registerTradeTypes() {
    // The shared bases QueueDesk and QueuedCustomer are templates and do not appear here; the
    // desks bring in the inherited queue fields through describeQueue.
    typeOf<ProductRecieveDesk>();
    typeOf<ProductSellDesk>();
    typeOf<CustomerSellerController>();
    typeOf<CustomerBuyerController>();
    typeOf<BuyProductFromCustomer>();
    typeOf<SellProductToCustomer>();
    typeOf<MoneyManager>();
    typeOf<MoneyMovement>();
    typeOf<MoneyTransformer>();
    typeOf<VfxManager>();
    typeOf<UICameraController>();
    typeOf<DoorOpener>();
    typeOf<FeedbackRaiser>();
    // State behaviours are registered under an explicit string. It equals the class name in each
    // case, but renaming a class does not change it, so the two must be kept in step by hand.
    registerStateBehaviour<AICustomerCreatedState>("AICustomerCreatedState");
    registerStateBehaviour<AICustomerGoesLineState>("AICustomerGoesLineState");
    registerStateBehaviour<CustomerSellerOnTheLineState>("CustomerSellerOnTheLineState");
    registerStateBehaviour<AIGoingExitState>("AIGoingExitState");
    registerStateBehaviour<AICustomerBuyerGoesLineState>("AICustomerBuyerGoesLineState");
    registerStateBehaviour<CustomerBuyerOnTheLineState>("CustomerBuyerOnTheLineState");
    registerStateBehaviour<AIBuyerGoingExitState>("AIBuyerGoingExitState");
}

}  // namespace sf::game
