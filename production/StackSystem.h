#pragma once
// Lays out one pile of items. It keeps no list: the station that owns the pile does. It
// keeps the drop marker on the cell where the next item lands. Cells fill a line along the
// marker's local z (_x + 1 cells), then the next column along local x (_y + 1 columns), then
// the next layer up along local y. Cell k lies in layer k / T (T = (_x + 1)(_y + 1)); with
// r = k % T, in column r / (_x + 1) on line r % (_x + 1); its local position is
// startPosOfDropPos + (x * column, y * layer, z * line).
//
// The owner sends a new item to materialDropPos's world position and then calls
// DropPointHandle(); after taking its top item away it calls SetTheStackPositonBack(list)
// once with the remaining list, which puts the marker back on the freed cell.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "production/StackSO.h"

namespace sf::game {

class StackSystem : public Component {
public:
    Ref<SceneObject> materialDropPos;  // the drop marker, placed on cell 0 by the designer
    Ref<StackSO> stackData;
    Vec3 startPosOfDropPos;            // the marker's local position at start: cell 0
    bool oneTime = true;
    int32_t totalLineAndColumn = 4;
    int32_t height = 0;
    int32_t line = 0;
    int32_t column = 0;
    int32_t _x = 1;  // highest line index
    int32_t _y = 1;  // highest column index

    void onFirstFrame();
    // Advances the marker to the next cell.
    void DropPointHandle();
    // Puts the marker on cell n, n being the remaining count, after one top item was taken.
    void SetTheStackPositonBack(const std::vector<Ref<SceneObject>>& stackMaterial);
    void CalculatePos(int stackCount);

    // The local position of cell k (for owners that lay a pile out at once).
    Vec3 CellPosition(int k) const;

    static void describe(TypeBuilder<StackSystem>& t);

private:
    // Takes the start cell the first time the pile is used, even when an owner lays an item
    // before this component's first frame: later the marker has moved and is no start cell.
    void ensureStarted();
    int lines() const { return _x < 0 ? 1 : _x + 1; }
    int columns() const { return _y < 0 ? 1 : _y + 1; }
    bool started_ = false;
};

}  // namespace sf::game
