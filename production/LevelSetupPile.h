#pragma once
// Level setup: stands in for the owner of a pile (the buying spot of the receiving desk, a
// machine's input, the selling component of the sales desk) on a floor that does not have
// that owner yet, so that the stations around it can be played. It keeps the pile's list and
// uses the StackSystem on its own object. Replace it with the real owner when it exists.
#include <vector>

#include "platform/scene/Component.h"
#include "production/StationLinks.h"

namespace sf::game {

class LevelSetupPile : public Component, public IReceivingPile, public IMachinePiles, public ISalesPile {
public:
    std::vector<Ref<SceneObject>> materials;  // the pile's items, top last
    Ref<StackSystem> _stackSystem;            // found on this object when not linked

    void onFirstFrame();

    StackSystem* ReceivingStackSystem() override { return layout(); }
    std::vector<Ref<SceneObject>>& ConvertedMaterials() override { return materials; }
    StackSystem* OutputStackSystem() override { return layout(); }
    std::vector<Ref<SceneObject>>& ProductsToSell() override { return materials; }

    static void describe(TypeBuilder<LevelSetupPile>& t);

private:
    StackSystem* layout();
};

}  // namespace sf::game
