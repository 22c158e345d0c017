/*
 * Turns names and calls from a level's content into game events and level flow. Raise looks the
 * name up among the events without payload and runs their handlers, while the level calls go to
 * the current UIManager instance, looked up afresh on each call.
 */
#include "core/GameEventRelay.h"

#include <cstdio>

#include "core/Events.h"
#include "core/UIManager.h"

namespace sf::game {

namespace {
// The match is exact, including case. Events with a payload are of another type and cannot join
// this list.
GameEvent<>* eventNamed(const std::string& name) {
    for (GameEvent<>* e : {&Events::LevelCompletedEvent, &Events::StopConfettiesEvent, &Events::LevelStartedEvent,
                           &Events::MaterialStackedEvent, &Events::EnginePartFinished})
        if (name == e->name()) return e;
    return nullptr;
}
}  // namespace

bool GameEventRelay::IsEventName(const std::string& eventName) { return eventNamed(eventName) != nullptr; }

bool GameEventRelay::Raise(const std::string& eventName) {
    GameEvent<>* e = eventNamed(eventName);
    if (!e) {
        std::fprintf(stderr, "%s: no game event \"%s\" without a payload\n", object().path().c_str(), eventName.c_str());
        return false;
    }
    // Handlers run inside this call, so they have finished when true is returned.
    e->raise();
    return true;
}

void GameEventRelay::LevelCompleted() {
    if (auto* ui = Managers::UIManager::Instance.get()) ui->LevelCompleted();
}
void GameEventRelay::LevelFailed() {
    if (auto* ui = Managers::UIManager::Instance.get()) ui->LevelFailed();
}
void GameEventRelay::NextLevel() {
    if (auto* ui = Managers::UIManager::Instance.get()) ui->NextLevel();
}
void GameEventRelay::RestartLevel() {
    if (auto* ui = Managers::UIManager::Instance.get()) ui->RestartLevel();
}

}  // namespace sf::game
