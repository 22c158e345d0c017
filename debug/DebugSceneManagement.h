#pragma once
// The debug menu's opener button. A tap (press and release without the opener having moved
// 15 canvas units or more in between) builds one level button per scene of the build under
// contentObject and opens the menu; each level button loads its build index.
//
// It sits on the opener's object before that object's Button: it takes the press, notes
// where the opener stood, and hands the gesture on to the Button, whose onClick is wired to
// Clicked().
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/PointerHandler.h"

namespace sf {
class Button;
}

namespace sf::game {

class DebugController;

class DebugSceneManagement : public Component, public PointerHandler {
public:
    // Moves of the opener shorter than this (canvas units) still count as a tap.
    static constexpr float kTapDistance = 15;

    Ref<Template> buttonPrefab;  // one level button: a Button and a TextLabel among its objects
    Ref<SceneObject> contentObject;
    Ref<DebugController> debugController;  // found on this object or a parent on the first frame
    Vec2 startPos;                          // the opener's world (x, y) at the last press

    void Clicked();
    // A plain load of build index a; the boot's level counter follows it in memory.
    void ItemLoadScene(int32_t a);

    void onFirstFrame();

    // PointerHandler
    bool wantsPointer() const override { return isActiveAndEnabled(); }
    bool claimsDrag() const override { return false; }
    void onPointerDown(const PointerEvent& e, Vec2 canvasPoint) override;
    void onDrag(const PointerEvent& e, Vec2 canvasPoint) override;
    void onPointerUp(const PointerEvent& e, Vec2 canvasPoint) override;
    void onPointerCancel(const PointerEvent& e) override;

    static void describe(TypeBuilder<DebugSceneManagement>& t);

private:
    Button* button() const;
    Vec2 openerPos() const;
};

}  // namespace sf::game
