#pragma once
// Level setup: lays a few items on the receiving pile at the start of a level, so that a
// floor without customers can be walked, picked up from and unloaded. The items are made
// from `items` in turn (count in all), each placed on the pile's next cell.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Template.h"

namespace sf::game {

class GetDirtyProducts;

class LevelSetupSeed : public Component {
public:
    Ref<GetDirtyProducts> station;      // the receiving pile's pick-up station
    std::vector<Ref<Template>> items;   // item templates, used in turn
    int32_t count = 8;

    void onFirstFrame();
    static void describe(TypeBuilder<LevelSetupSeed>& t);
};

}  // namespace sf::game
