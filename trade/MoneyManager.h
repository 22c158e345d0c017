#pragma once
// A money pile beside a sales desk: lays out the notes of each sale in a 3-by-3 grid that
// grows upwards, and flies them to the player who walks onto it, each note adding 1 to the
// wallet. The first payout of a game starts the money guidance and opens the seller flow.
#include <vector>

#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "production/StackSO.h"

namespace sf {
class Collider;
}

namespace sf::game {

class MoneyManager : public Component {
public:
    Ref<SceneObject> spawnPosition;      // the drop marker
    Ref<Template> moneyPrefab;           // its model is child 0
    std::vector<Ref<SceneObject>> moneyList;  // notes on the pile, in laying order
    Ref<StackSO> stackData;              // grid spacing: X rows, Y layers, Z notes of a row
    Vec3 origPoisitonOfSpawnPoint;       // world position of the marker, taken 2.1 s in
    int line = 0;                        // place of the last laid note in its row (0-2)
    int column = 0;                      // place of the current row in its layer (0-2)
    // Designer-set, optional: the view of this pile that the first payout cuts to, so that a
    // shop with several sales desks shows the pile that paid. Empty: the camera rig's `money`.
    Ref<VirtualCamera> moneyCamera;

    void onFirstFrame();
    void onBodyEntered(Collider& other);

    Routine MoneyEarned(Ref<SceneObject> spawnPoint, int moneyAmount);
    void DropPointHandle();
    Routine MoneyCollecting(Ref<SceneObject> player);
    void MoneyCreaterRacing(int moneyCount);

    // Spacing used while no stackData is linked, in units.
    static constexpr float kDefaultX = 0.3f, kDefaultY = 0.05f, kDefaultZ = 0.6f;

    static void describe(TypeBuilder<MoneyManager>& t) {
        t.field<&MoneyManager::spawnPosition>("spawnPosition");
        t.field<&MoneyManager::moneyPrefab>("moneyPrefab");
        t.field<&MoneyManager::moneyList>("moneyList");
        t.field<&MoneyManager::stackData>("stackData");
        t.field<&MoneyManager::origPoisitonOfSpawnPoint>("origPoisitonOfSpawnPoint");
        t.field<&MoneyManager::line>("line");
        t.field<&MoneyManager::column>("column");
        t.field<&MoneyManager::moneyCamera>("moneyCamera");
        t.operation<&MoneyManager::MoneyCreaterRacing>("MoneyCreaterRacing");
    }

private:
    Routine captureStart();
    bool onPile(const SceneObject* note) const;
};

}  // namespace sf::game
