#pragma once
// Screen feedback of a money gain at a point of the shop: ten flat notes (or coins) appear on
// the interface where the point is seen, fly to the money label one every 0.05 s and each adds
// its share of the amount to the wallet when it arrives. Listens to Events::SpawnMoneyEvent
// while active.
//
// The shares add up to the amount truncated toward zero, whatever it is: 25 pays 3 on each of
// the first five pieces and 2 on each of the last five, 7 pays 1 on the first seven.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

namespace sf::game {

class MoneyTransformer : public Component {
public:
    Ref<Template> money2D;  // a flat note, an interface element
    Ref<Template> coin2D;   // a flat coin
    Vec3 scaleOfCoinOrMoney{1, 1, 1};
    bool isCoin = false;
    Ref<Template> objectToSpawn;  // coin2D when isCoin, else money2D; chosen when created

    static constexpr int kPieces = 10;
    static constexpr float kJitter = 0.2f;       // world units around the point, in x and y
    static constexpr float kFlySeconds = 0.4f;
    static constexpr float kGapSeconds = 0.05f;  // between the starts of two pieces
    static constexpr int kPulseMs = 5;

    void onCreated();
    void onActivated();
    void onDeactivated();

    // position: a world position in the shop; moneyCount: the amount (before the wallet's
    // income multiplier).
    void SpawnMoney(Vec3 position, float moneyCount);
    Routine SendMoneys(std::vector<Ref<SceneObject>> moneys, float moneyCount);

    // What piece `index` of `pieces` adds when `total` is shared out.
    static int32_t PieceShare(int32_t total, int pieces, int index);
    // The amount paid in all: moneyCount truncated toward zero (0 for NaN), within int range.
    static int32_t TotalOf(float moneyCount);

    static void describe(TypeBuilder<MoneyTransformer>& t);

private:
    int subscription_ = 0;
};

}  // namespace sf::game
