#pragma once
// The debug level menu: an opener button (DebugSceneManagement) and a panel (DebugMenu) with
// one button per scene of the build. Closed: opener shown, panel hidden. The boot's UIManager
// closes it after every scene load.
#include <vector>

#include "core/DebugControllerBase.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class DebugSceneManagement;
class DebugMenu;

class DebugController : public DebugControllerBase {
public:
    Ref<DebugSceneManagement> debugScene;  // the opener
    Ref<DebugMenu> debugMenu;              // the panel
    // Every level button made since the first frame, in creation order; entries stay (and
    // read as empty) after their buttons are destroyed.
    std::vector<Ref<SceneObject>> items;

    void OpenDebug();
    // Shows the opener, hides the panel and destroys the level buttons (every child of the
    // panel's second child's first child).
    void CloseDebug() override;
    void AddList(SceneObject* item);
    // Destroys the buttons recorded in items (they stay listed).
    void ClearList();

    void onFirstFrame();

    static void describe(TypeBuilder<DebugController>& t);
};

}  // namespace sf::game
