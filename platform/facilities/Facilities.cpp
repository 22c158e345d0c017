/*
 * Assembles the runtime by handing component type registrations and system factories to the
 * registries, each facility's types just before its systems. Factories receive the SessionContext
 * of the session they build for, so nothing session-specific is held here. The user interface's
 * factory is the only one written in place, because its sprite store has to be pointed at the
 * session's content first.
 */
#include "platform/facilities/Facilities.h"

#include "platform/anim/AnimTypes.h"
#include "platform/content/ContentLibrary.h"
#include "platform/mesh/MeshTypes.h"
#include "platform/services/WorldServices.h"
#include "platform/sim/GameSession.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/NavSystem.h"
#include "platform/world/PhysicsSystem.h"
#include "platform/world/WorldTypes.h"

namespace sf {

void installRuntimeFacilities() {
    // Set before the first registration, so a call made from within one of them returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    // Services (screen, cameras, haptics, tracking) come first so that drawing sees their state.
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
    registerSystemFactory([](const SessionContext& session) -> std::unique_ptr<RuntimeSystem> {
        auto ui = std::make_unique<UiSystem>(session.runtime);
        // Sprite sizes come from the session's folders, its overlay first.
        const ContentLibrary& content = session.content;
        ui->sprites().setContentDir(content.contentDir());
        // The lookup keeps a reference to the session's ContentLibrary, not a copy, so that
        // library must outlive the UiSystem.
        ui->sprites().setFileLookup([&content](const std::string& path) { return content.filePath(path); });
        return ui;
    });
    registerTypeRegistration(&registerMeshTypes);
}

}  // namespace sf
