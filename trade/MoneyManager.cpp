#include "trade/MoneyManager.h"

#include "core/Helper.h"
#include "core/Sounds.h"
#include "platform/audio/Audio.h"
#include "core/PrefKeys.h"
#include "core/TagManager.h"
#include "guidance/TutorialManager.h"
#include "platform/world/Collider.h"
#include "core/HapticPulse.h"
#include "core/UISecondManager.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/camera/VirtualCamera.h"
#include "player/CameraController.h"
#include "trade/MoneyMovement.h"

namespace sf::game {

void MoneyManager::onFirstFrame() {
    moneyList.reserve(64);  // a pile's first notes take nothing from the heap
    // Nor do its notes as children of the pile, or the list a collection walks, when the pile
    // is the biggest yet: buffers of those sizes are made now, for each pile, and kept for them.
    for (size_t room : {32, 64, 128}) {
        std::vector<SceneObject*> children;
        children.reserve(room);
        detail::SpareVectors<SceneObject*>::give(children);
        std::vector<Ref<SceneObject>> collected;
        collected.reserve(room);
        detail::SpareVectors<Ref<SceneObject>>::give(collected);
    }
    // Also taken now, so that a collection before the timed capture still finds cell 0.
    if (SceneObject* m = spawnPosition.get()) origPoisitonOfSpawnPoint = m->position();
    startRoutine(captureStart());
}

Routine MoneyManager::captureStart() {
    // The first sale completes 2.25 s after the sales desk starts at the earliest.
    co_await seconds(2.1f);
    if (SceneObject* m = spawnPosition.get()) origPoisitonOfSpawnPoint = m->position();
}

void MoneyManager::MoneyCreaterRacing(int moneyCount) { startRoutine(MoneyEarned(spawnPosition, moneyCount)); }

Routine MoneyManager::MoneyEarned(Ref<SceneObject> spawnPoint, int moneyAmount) {
    Runtime& rt = runtime();
    for (int i = 0; i < moneyAmount; ++i) {
        const Template* prefab = moneyPrefab.get();
        SceneObject* at = spawnPoint.get();
        if (!prefab || !at) break;
        SceneObject* note = rt.instantiate(*prefab, at->position(), Quat::euler({0, 90, 0}));
        note->setLocalScale({0, 0, 0});
        startRoutine(Helper::ScaleChanger(note, {0, 0, 0}, {1, 1, 1}, 0.1f));
        detail::roomForOneMore(moneyList);  // the pile keeps room for twice its highest
        moneyList.emplace_back(note);
        DropPointHandle();
        note->setParent(&object(), true);
        co_await seconds(0.05f);
    }
    PreferenceStore* prefs = rt.prefs();
    if (prefs && !prefs->hasKey(PrefKeys::moneyold)) {
        prefs->setInt(PrefKeys::firstcustomer, 1);
        if (CameraController* cut = CameraController::instance.get())
            cut->Traning1Kamera(moneyCamera ? moneyCamera : cut->money);
        if (TutorialManager* tm = TutorialManager::instance.get())
            if (SceneObject* arrow = tm->moneyArrow.get()) arrow->setActive(true);
        prefs->setInt(PrefKeys::moneyold, 1);
    }
}

void MoneyManager::DropPointHandle() {
    SceneObject* m = spawnPosition.get();
    if (!m) return;
    Vec3 p = m->localPosition();
    const StackSO* grid = stackData.get();
    const float stackX = grid ? grid->X() : kDefaultX;
    const float stackY = grid ? grid->Y() : kDefaultY;
    const float stackZ = grid ? grid->Z() : kDefaultZ;
    if (line <= 1) {
        line += 1;
        p.z += stackZ;
    } else if (column <= 1) {
        column += 1;
        p.x += stackX;
        p.z -= stackZ * float(line);
        line = 0;
    } else {
        p.x -= stackX * float(column);
        p.y += stackY;
        p.z -= stackZ * float(line);
        line = 0;
        column = 0;
    }
    m->setLocalPosition(p);
}

void MoneyManager::onBodyEntered(Collider& other) {
    if (other.object().tag() != TagManager::PLAYER_TAG || moneyList.empty()) return;
    startRoutine(MoneyCollecting(&other.object()));
}

bool MoneyManager::onPile(const SceneObject* note) const {
    for (const Ref<SceneObject>& r : moneyList)
        if (r.get() == note) return true;
    return false;
}

Routine MoneyManager::MoneyCollecting(Ref<SceneObject> player) {
    // The pile as it stood, in a kept buffer given back when the collecting ends.
    // (at least the smallest room kept for a pile on its first frame)
    detail::SpareVector<Ref<SceneObject>> kept(std::max<size_t>(moneyList.size(), 32));
    std::vector<Ref<SceneObject>>& snapshot = kept.items;
    snapshot = moneyList;
    line = 0;
    column = 0;
    if (SceneObject* m = spawnPosition.get()) m->setPosition(origPoisitonOfSpawnPoint);
    for (size_t i = snapshot.size(); i-- > 0;) {
        SceneObject* note = snapshot[i].get();
        // A collection that started earlier may already have taken this note: it pays once.
        if (!note || !onPile(note)) continue;
        if (!player) co_return;
        if (auto* mm = note->getComponent<MoneyMovement>()) mm->startRoutine(mm->MoneyStartGoingUp(player));
        HapticPulse(runtime(), 10);
        Audio::of(runtime()).playRising(Sounds::Note, 0.55f);
        for (size_t k = 0; k < moneyList.size(); ++k)
            if (moneyList[k].get() == note) {
                moneyList.erase(moneyList.begin() + long(k));
                break;
            }
        if (UISecondManager* wallet = UISecondManager::instance.get()) wallet->ScoreAdd(1);
        co_await nextFrame();
    }
}

}  // namespace sf::game
