#pragma once
// The component that starts the game and outlives every scene. It sits in the boot scene with
// the screen interface it drives (loading screen and bar, money and level labels, the
// level-completed and level-failed panels, the sound and vibration buttons). At start-up it
// reads the save, loads the saved level scene behind the loading screen, grants the starting
// money once and hides the loading screen. During play it holds the money balance (every
// income multiplied by scoreMultiplier, every spend exact), the sound and vibration settings,
// and the level-flow operations (complete, fail, next, restart) that buttons and the input
// script call.
//
// Only the first UIManager lives: a later one (the boot scene opened again) destroys its whole
// persistent tree at creation and takes no part in play.
#include <string>
#include <vector>

#include "core/DebugControllerBase.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf {
class AudioListener;
class Image;
class Slider;
class TextLabel;
}  // namespace sf

namespace sf::game::Managers {

class UIManager : public Component {
public:
    // Level and loop counters count no further than this (a billion levels), so every sum
    // and product of them stays inside int32.
    static constexpr int32_t kMaxLevelCounter = 1000000000;
    // The boot's manager. One per process: the game has one of each (see the README's list of what sessions share).
    static inline Ref<UIManager> Instance;

    float fadeInOutDuration = 0.25f;  // seconds per child when a panel is revealed or hidden
    Ref<Image> soundField;
    std::string soundOnImage, soundOffImage;  // sprite files
    bool isSoundEnabled = true;
    Ref<Image> vibrationField;
    std::string vibrationOnImage, vibrationOffImage;
    bool isVibrationEnabled = true;  // gates every haptic pulse of the game (see HapticPulse.h)
    int32_t score = 0;               // the money balance, mirrored in "Score"
    Ref<TextLabel> scoreText;
    int32_t scoreMultiplier = 5;     // applied to every non-negative ScoreAdd amount
    Ref<TextLabel> levelText;        // "Level " + (currentLevel + 1)
    Ref<SceneObject> levelCompleted;
    Ref<SceneObject> levelFailed;
    bool _randomHappening = false;
    int32_t loopStartIndex = 0;      // build index the level list starts again at
    bool isRandom = false;           // after the first wrap, pick the next level at random
    int32_t loopCount = 0;           // mirror of "LoopCount"
    int32_t currentLevel = 0;        // mirror of "Level"
    std::vector<std::string> finishSprites;
    Ref<Image> congratsImage;
    Ref<SceneObject> closeDebugButtonPanel;
    Ref<DebugControllerBase> debugController;
    Ref<Slider> loadingBar;
    Ref<SceneObject> loadingScreen;
    float waitBeforeLoading = 2.0f;  // seconds the loading bar takes to fill

    // Income (a >= 0) is multiplied by scoreMultiplier; spending is exact and may leave the
    // balance below zero. Saved and shown at once.
    void ScoreAdd(int32_t a);
    // Adds without the multiplier.
    void ScoreAddNumeric(int32_t a);
    void LevelCompleted();
    void LevelFailed();
    void NextLevel();
    void RestartLevel();
    void DisableOrEnableSound();
    void DisableOrEnableVibration();
    void ReplaceSoundAndVibrationButton();
    void SceneLoaded();

    // The build index the boot opens for a level counter: the counter itself while it names a
    // scene of the build, and past the last scene the place in the looping range
    // [loopStartIndex, sceneCount) that NextLevel would have reached.
    static int levelSceneFor(int counter, int sceneCount, int loopStartIndex, bool isRandom);

    void onCreated();
    void onActivated();
    void onFirstFrame();
    void onDeactivated();
    void onDestroyed();

    static void describe(TypeBuilder<UIManager>& t);

private:
    Routine Boot();
    void showScore();
    void showLevel();
    AudioListener* mainListener() const;

    bool duplicate_ = false;
    int scoreSubscription_ = 0;
    int sceneListener_ = 0;
};

}  // namespace sf::game::Managers
