#include "app/shopfloor/Install.h"

#include "platform/sim/GameSession.h"
#include "platform/content/ContentLibrary.h"
#include "core/CoreTypes.h"
#include "core/Sounds.h"
#include "player/PlayerTypes.h"
#include "production/ProductionTypes.h"
#include "guidance/GuidanceTypes.h"
#include "trade/TradeTypes.h"
#include "unlocks/UnlockTypes.h"
#include "workers/WorkerTypes.h"
#include "debug/DebugTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/Audio.h"
#include "platform/demo/DemoTypes.h"
#include "platform/services/WorldServices.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "platform/view/ViewTypes.h"
#include "platform/world/NavSystem.h"
#include "platform/world/PhysicsSystem.h"
#include "platform/world/WorldTypes.h"

namespace sf::app {

void installGame() {
    static bool done = false;
    if (done) return;
    done = true;
    // The runtime's facilities: their component types and their per-frame systems. Services
    // (screen, cameras, haptics, tracking) come first so that drawing sees their state.
    registerTypeRegistration(&registerWorldServicesTypes);
    for (WorldServiceFactory f : worldServicesFactories()) registerSystemFactory(f);
    registerTypeRegistration(&registerAnimTypes);
    registerSystemFactory(&makeAnimatorSystem);
    registerTypeRegistration(&registerTweenTypes);
    registerSystemFactory(&makeTweenSystem);
    registerTypeRegistration(&registerWorldTypes);
    registerSystemFactory(&makePhysicsSystem);
    registerSystemFactory(&makeNavSystem);
    registerTypeRegistration(&registerUiTypes);
    registerSystemFactory([](Runtime& rt) -> std::unique_ptr<RuntimeSystem> {
        auto ui = std::make_unique<UiSystem>(rt);
        // Sprite sizes come from the folder the session reads its content from.
        const auto* content = dynamic_cast<const ContentLibrary*>(rt.sceneSource());
        ui->sprites().setContentDir(content ? content->contentDir() : defaultContentDir());
        return ui;
    });
    // Sounds: after the interface, whose every click plays "click".
    registerTypeRegistration(&registerAudioTypes);
    registerSystemFactory([](Runtime& rt) -> std::unique_ptr<RuntimeSystem> {
        auto audio = std::make_unique<Audio>(rt);
        if (UiSystem* ui = rt.system<UiSystem>())
            ui->setClickObserver([a = audio.get()](Button&) { a->play(game::Sounds::Click, 0.6f); });
        return audio;
    });
    registerTypeRegistration(&registerViewTypes);
    registerTypeRegistration(&registerDemoTypes);
    // The game's subsystems.
    registerTypeRegistration(&game::registerCoreTypes);
    registerTypeRegistration(&game::registerPlayerTypes);
    registerTypeRegistration(&game::registerProductionTypes);
    registerTypeRegistration(&game::registerGuidanceTypes);
    registerTypeRegistration(&game::registerTradeTypes);
    registerTypeRegistration(&game::registerUnlockTypes);
    registerTypeRegistration(&game::registerWorkerTypes);
    registerTypeRegistration(&game::registerDebugTypes);
}

}  // namespace sf::app
