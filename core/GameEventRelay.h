#pragma once
// What a level scene's designer-wired lists need to reach the game as a whole: raising a game
// event that carries no payload, and the level flow of the boot's UIManager (which lives in
// another scene, so content cannot link it). A level scene carries one, for instance on its
// UISecondManager's object. Its ending is content: the last zone's list calls LevelCompleted
// and raises "LevelCompletedEvent".
#include <string>

#include "platform/scene/Component.h"

namespace sf::game {

class GameEventRelay : public Component {
public:
    // Raises the named event: LevelCompletedEvent, StopConfettiesEvent, LevelStartedEvent,
    // MaterialStackedEvent or EnginePartFinished. False (with one line on stderr, since the
    // designer has misspelt it) for any other name.
    bool Raise(const std::string& eventName);
    // UIManager.LevelCompleted / NextLevel / LevelFailed / RestartLevel; nothing without a
    // UIManager (a level opened on its own).
    void LevelCompleted();
    void LevelFailed();
    void NextLevel();
    void RestartLevel();

    static bool IsEventName(const std::string& eventName);

    static void describe(TypeBuilder<GameEventRelay>& t) {
        t.operation<&GameEventRelay::RaiseEvent>("Raise");
        t.operation<&GameEventRelay::LevelCompleted>("LevelCompleted");
        t.operation<&GameEventRelay::LevelFailed>("LevelFailed");
        t.operation<&GameEventRelay::NextLevel>("NextLevel");
        t.operation<&GameEventRelay::RestartLevel>("RestartLevel");
    }

private:
    void RaiseEvent(std::string eventName) { Raise(eventName); }
};

}  // namespace sf::game
