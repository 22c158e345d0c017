/*
 * Registers what every session of the game is built from: the runtime's facilities, the audio
 * types and system, then the component types of each game subsystem. The Audio itself is made
 * inside the factory, from the SessionContext passed to it, so each call yields a separate one.
 * Callers run this before they create a simulation or load content.
 */
#include "app/shopfloor/Install.h"

#include "core/CoreTypes.h"
#include "core/Sounds.h"
#include "debug/DebugTypes.h"
#include "guidance/GuidanceTypes.h"
#include "platform/audio/Audio.h"
#include "platform/facilities/Facilities.h"
#include "platform/sim/GameSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerTypes.h"
#include "production/ProductionTypes.h"
#include "trade/TradeTypes.h"
#include "unlocks/UnlockTypes.h"
#include "workers/WorkerTypes.h"

namespace sf::app {

void installGame() {
    static bool done = false;
    // A plain flag without a lock: the first call must not race with another thread.
    if (done) return;
    done = true;
    installRuntimeFacilities();
    // Sounds: after the interface, whose every click plays "click".
    registerTypeRegistration(&registerAudioTypes);
    registerSystemFactory([](const SessionContext& session) -> std::unique_ptr<RuntimeSystem> {
        auto audio = std::make_unique<Audio>(session.runtime);
        // The session's sounds: its overlay's first, then its content folder's.
        audio->setContentDir(session.content.contentDir());
        audio->setOverlayDir(session.content.overlayDir());
        // The interface is looked up here, so it must already be in the runtime; without one, the
        // Audio is still returned but no click is wired. The observer holds a bare pointer, which
        // stays valid when the unique_ptr is moved out but not once the Audio is destroyed.
        if (UiSystem* ui = session.runtime.system<UiSystem>())
            ui->setClickObserver([a = audio.get()](Button&) { a->play(game::Sounds::Click, 0.6f); });
        return audio;
    });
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
