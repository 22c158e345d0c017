#include "core/UIManager.h"

#include <algorithm>

#include "core/SavedValue.h"

#include <string>

#include "core/Events.h"
#include "core/Helper.h"
#include "core/MoneyCounter.h"
#include "core/PrefKeys.h"
#include "core/Sounds.h"
#include "platform/audio/Audio.h"
#include "platform/camera/AudioListener.h"
#include "platform/camera/Camera.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace sf::game::Managers {

namespace {
int32_t prefInt(Runtime& rt, const char* key) {
    PreferenceStore* p = rt.prefs();
    return p ? p->getInt(key) : 0;
}
void setPrefInt(Runtime& rt, const char* key, int32_t v) {
    if (PreferenceStore* p = rt.prefs()) p->setInt(key, v);
}
bool hasPref(Runtime& rt, const char* key) {
    PreferenceStore* p = rt.prefs();
    return p && p->hasKey(key);
}
// Sets a missing key to its first value; returns the stored value.
int32_t prefIntOrCreate(Runtime& rt, const char* key, int32_t first) {
    if (!hasPref(rt, key)) setPrefInt(rt, key, first);
    return hasPref(rt, key) ? prefInt(rt, key) : first;
}
}  // namespace

void UIManager::describe(TypeBuilder<UIManager>& t) {
    t.field<&UIManager::fadeInOutDuration>("fadeInOutDuration");
    t.field<&UIManager::soundField>("soundField");
    t.field<&UIManager::soundOnImage>("soundOnImage", contentFile());
    t.field<&UIManager::soundOffImage>("soundOffImage", contentFile());
    t.field<&UIManager::isSoundEnabled>("isSoundEnabled");
    t.field<&UIManager::vibrationField>("vibrationField");
    t.field<&UIManager::vibrationOnImage>("vibrationOnImage", contentFile());
    t.field<&UIManager::vibrationOffImage>("vibrationOffImage", contentFile());
    t.field<&UIManager::isVibrationEnabled>("isVibrationEnabled");
    t.field<&UIManager::score>("score");
    t.field<&UIManager::scoreText>("scoreText");
    t.field<&UIManager::scoreMultiplier>("scoreMultiplier", range(0, 1000));
    t.field<&UIManager::levelText>("levelText");
    t.field<&UIManager::levelCompleted>("levelCompleted");
    t.field<&UIManager::levelFailed>("levelFailed");
    t.field<&UIManager::_randomHappening>("_randomHappening");
    t.field<&UIManager::loopStartIndex>("loopStartIndex", range(0, 1000));
    t.field<&UIManager::isRandom>("isRandom");
    t.field<&UIManager::loopCount>("loopCount");
    t.field<&UIManager::currentLevel>("currentLevel");
    t.field<&UIManager::finishSprites>("finishSprites", contentFile());
    t.field<&UIManager::congratsImage>("congratsImage");
    t.field<&UIManager::closeDebugButtonPanel>("closeDebugButtonPanel");
    t.field<&UIManager::debugController>("debugController");
    t.field<&UIManager::loadingBar>("loadingBar");
    t.field<&UIManager::loadingScreen>("loadingScreen");
    t.field<&UIManager::waitBeforeLoading>("waitBeforeLoading");
    t.operation<&UIManager::ScoreAdd>("ScoreAdd");
    t.operation<&UIManager::ScoreAddNumeric>("ScoreAddNumeric");
    t.operation<&UIManager::LevelCompleted>("LevelCompleted");
    t.operation<&UIManager::LevelFailed>("LevelFailed");
    t.operation<&UIManager::NextLevel>("NextLevel");
    t.operation<&UIManager::RestartLevel>("RestartLevel");
    t.operation<&UIManager::DisableOrEnableSound>("DisableOrEnableSound");
    t.operation<&UIManager::DisableOrEnableVibration>("DisableOrEnableVibration");
    t.operation<&UIManager::ReplaceSoundAndVibrationButton>("ReplaceSoundAndVibrationButton");
}

int UIManager::levelSceneFor(int counter, int n, int loopStart, bool random) {
    if (n <= 0) return 0;
    bool looping = loopStart > 0 && loopStart < n;
    // A counter that would name the boot scene itself (0) or no scene (negative, from a
    // damaged save) maps into the looping range as a wrapped one does.
    if (counter <= 0 && looping) {
        int span = n - loopStart;
        return loopStart + int(((int64_t(counter) % span) + span) % span);
    }
    if (counter < 0) counter = 0;
    if (counter < n) return counter;  // the saved rule, where it still names a scene
    if (loopStart < 0 || loopStart >= n) return counter % n;  // no looping range to map into
    int span = n - loopStart;
    // A random list plays any scene of the range after the first wrap: the saved rule is kept
    // while it lands inside the range.
    if (random && counter % n >= loopStart) return counter % n;
    // In order: counter n plays loopStart, n + 1 the next, and so on around the range.
    return loopStart + (counter - n) % span;
}

void UIManager::onCreated() {
    // Single-instance step. The whole tree this component keeps alive goes with a duplicate,
    // so a second boot scene leaves no second interface behind.
    if (Instance && Instance.get() != this) {
        duplicate_ = true;
        runtime().destroy(object().root());
        return;
    }
    Instance = this;
    object().markPersistent();

    Runtime& rt = runtime();
    showScore();
    score = prefInt(rt, PrefKeys::Score);
    showScore();
    // Counters from the save within the range the level flow can count in; the boot maps a
    // counter that names no level scene into the looping range.
    currentLevel = std::clamp(prefIntOrCreate(rt, PrefKeys::Level, 2), -kMaxLevelCounter, kMaxLevelCounter);
    showLevel();
    loopCount = std::clamp(prefIntOrCreate(rt, PrefKeys::LoopCount, 0), 0, kMaxLevelCounter);
    isVibrationEnabled = prefIntOrCreate(rt, PrefKeys::Vibration, 1) == 1;
    isSoundEnabled = prefIntOrCreate(rt, PrefKeys::Sound, 1) == 1;
}

void UIManager::onActivated() {
    if (duplicate_) return;
    sceneListener_ = runtime().addSceneLoadedListener([self = Ref<UIManager>(this)](int) {
        if (UIManager* m = self.get()) m->SceneLoaded();
    });
    scoreSubscription_ = Events::ScoreAdded.subscribe([self = Ref<UIManager>(this)](int a) {
        if (UIManager* m = self.get()) m->ScoreAdd(a);
    });
}

void UIManager::onDeactivated() {
    if (sceneListener_) runtime().removeSceneLoadedListener(sceneListener_);
    if (scoreSubscription_) Events::ScoreAdded.unsubscribe(scoreSubscription_);
    sceneListener_ = scoreSubscription_ = 0;
}

void UIManager::onDestroyed() {
    if (Instance.get() == this) Instance = nullptr;
}

void UIManager::onFirstFrame() {
    if (duplicate_) return;
    startRoutine(Boot());
}

Routine UIManager::Boot() {
    Runtime& rt = runtime();
    if (DebugControllerBase* d = debugController.get(); d && closeDebugButtonPanel) {
        if (Button* b = closeDebugButtonPanel->getComponentInChildren<Button>(true))
            b->addListener([dc = Ref<DebugControllerBase>(d)] {
                if (DebugControllerBase* c = dc.get()) c->CloseDebug();
            }, "DebugController.CloseDebug");
    }
    if (rt.sceneCount() > 0)
        rt.loadSceneAsync(levelSceneFor(currentLevel, rt.sceneCount(), loopStartIndex, isRandom));

    // The bar runs on time alone, not on the load's progress.
    if (Slider* bar = loadingBar.get()) bar->maxValue = waitBeforeLoading;
    float timer = 0;
    while (timer <= waitBeforeLoading) {
        if (Slider* bar = loadingBar.get()) bar->setValue(timer);
        timer += rt.deltaTime();
        co_await nextFrame();
    }
    if (!hasPref(rt, PrefKeys::baslangicpara)) {
        ScoreAdd(15);  // the starting money: 75 with the default multiplier
        setPrefInt(rt, PrefKeys::baslangicpara, 1);
    }
    co_await seconds(1.0f);
    if (SceneObject* s = loadingScreen.get()) s->setActive(false);
}

void UIManager::showScore() {
    TextLabel* l = scoreText.get();
    if (!l) return;
    // A counter on the label counts to the balance; a plain label shows it at once.
    if (MoneyCounter* c = l->object().getComponent<MoneyCounter>()) c->Show(score);
    else l->text = std::to_string(score);
}

void UIManager::showLevel() {
    if (TextLabel* l = levelText.get()) l->text = "Level " + std::to_string(currentLevel + 1);
}

void UIManager::ScoreAdd(int32_t a) {
    // The wallet holds at the int32 limits instead of wrapping.
    score = addClamped(score, a >= 0 ? int64_t(a) * scoreMultiplier : int64_t(a));
    setPrefInt(runtime(), PrefKeys::Score, score);
    showScore();
}

void UIManager::ScoreAddNumeric(int32_t a) {
    score = addClamped(score, a);
    setPrefInt(runtime(), PrefKeys::Score, score);
    showScore();
}

AudioListener* UIManager::mainListener() const {
    Camera* cam = Camera::main(runtime());
    return cam ? cam->object().getComponent<AudioListener>() : nullptr;
}

void UIManager::SceneLoaded() {
    if (DebugControllerBase* d = debugController.get()) d->CloseDebug();
    if (AudioListener* l = mainListener()) l->setEnabled(isSoundEnabled);
    ReplaceSoundAndVibrationButton();
}

void UIManager::ReplaceSoundAndVibrationButton() {
    if (Image* i = soundField.get()) i->sprite = isSoundEnabled ? soundOnImage : soundOffImage;
    if (Image* i = vibrationField.get()) i->sprite = isVibrationEnabled ? vibrationOnImage : vibrationOffImage;
}

void UIManager::DisableOrEnableSound() {
    // The listener flips relative to its own state, the setting relative to its own.
    if (AudioListener* l = mainListener()) l->setEnabled(!(l->object().activeInHierarchy() && l->enabled()));
    isSoundEnabled = !isSoundEnabled;
    setPrefInt(runtime(), PrefKeys::Sound, isSoundEnabled ? 1 : 0);
    ReplaceSoundAndVibrationButton();
}

void UIManager::DisableOrEnableVibration() {
    isVibrationEnabled = !isVibrationEnabled;
    setPrefInt(runtime(), PrefKeys::Vibration, isVibrationEnabled ? 1 : 0);
    ReplaceSoundAndVibrationButton();
}

void UIManager::LevelCompleted() {
    Runtime& rt = runtime();
    _randomHappening = isRandom;
    showScore();
    if (levelCompleted) startRoutine(Helper::FadeIn({1, 1, 1}, levelCompleted, fadeInOutDuration));
    Audio::of(rt).play(Sounds::Fanfare, 0.9f);
    setPrefInt(rt, PrefKeys::Score, score);
    currentLevel = std::min(currentLevel + 1, kMaxLevelCounter);
    setPrefInt(rt, PrefKeys::Level, currentLevel);

    // The finish picture: a fresh one on this condition, else the image keeps its sprite.
    int n = rt.sceneCount();
    if (n <= 0) return;
    int b = rt.activeSceneIndex();
    bool pick = (b % n) == int64_t(currentLevel) + ((int64_t(loopStartIndex) * loopCount) % n) || _randomHappening;
    if (pick && !finishSprites.empty()) {
        if (Image* img = congratsImage.get()) {
            img->sprite = finishSprites[size_t(rt.random().range(0, int32_t(finishSprites.size())))];
            img->setNativeSize();
        }
    }
}

void UIManager::LevelFailed() {
    showScore();
    if (levelFailed) startRoutine(Helper::FadeIn({1, 1, 1}, levelFailed, fadeInOutDuration));
}

void UIManager::NextLevel() {
    Runtime& rt = runtime();
    if (levelCompleted) startRoutine(Helper::FadeIn({0, 0, 0}, levelCompleted, fadeInOutDuration));
    if (levelFailed) startRoutine(Helper::FadeIn({0, 0, 0}, levelFailed, fadeInOutDuration));
    int n = rt.sceneCount();
    if (n <= 0) return;
    int b = rt.activeSceneIndex();
    int next;
    if (b + 1 >= n) {
        loopCount = std::min(loopCount + 1, kMaxLevelCounter);
        setPrefInt(rt, PrefKeys::Score, score);
        setPrefInt(rt, PrefKeys::LoopCount, loopCount);
        next = loopStartIndex;
    } else if (isRandom && loopCount >= 1) {
        next = rt.random().range(loopStartIndex, n);
        if (next == b) next = next + 1 < n ? next + 1 : next - 1;
    } else {
        next = b + 1;
    }
    rt.loadScene(next);
    showLevel();
    Events::StopConfettiesEvent.raise();
}

void UIManager::RestartLevel() {
    if (levelCompleted) startRoutine(Helper::FadeIn({0, 0, 0}, levelCompleted, fadeInOutDuration));
    if (levelFailed) startRoutine(Helper::FadeIn({0, 0, 0}, levelFailed, fadeInOutDuration));
    runtime().loadScene(runtime().activeSceneIndex());
}

}  // namespace sf::game::Managers
