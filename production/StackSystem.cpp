/*
 * Moves a pile's drop marker forward and back through its cells, with line and column as the state
 * both directions share. DropPointHandle shifts the marker by one step from where it is, while
 * CalculatePos places it afresh from the start cell. Both step line and column from their previous
 * values, so each item laid or taken needs exactly one call.
 */
#include "production/StackSystem.h"

namespace sf::game {

void StackSystem::ensureStarted() {
    if (started_) return;
    started_ = true;
    if (SceneObject* marker = materialDropPos.get()) startPosOfDropPos = marker->localPosition();
    // Replaces whatever the content stored in these two fields; the cell count follows from _x and
    // _y.
    totalLineAndColumn = lines() * columns();
    height = 0;
}

void StackSystem::onFirstFrame() { ensureStarted(); }

void StackSystem::DropPointHandle() {
    ensureStarted();
    SceneObject* marker = materialDropPos.get();
    const StackSO* data = stackData.get();
    if (!marker || !data) return;
    Vec3 p = marker->localPosition();
    // With _x = _y = 1 the (line, column) pairs run (0,0), (1,0), (0,1), (1,1); the fourth call
    // returns to (0,0) one layer up. Each wrap subtracts the offset built up so far, so it must
    // use line and column before they are zeroed.
    if (line < _x) {
        ++line;
        p.z += data->Z();
    } else if (column < _y) {
        ++column;
        p.x += data->X();
        p.z -= data->Z() * float(line);
        line = 0;
    } else {
        p.x -= data->X() * float(column);
        p.y += data->Y();
        p.z -= data->Z() * float(line);
        line = 0;
        column = 0;
    }
    marker->setLocalPosition(p);
}

void StackSystem::SetTheStackPositonBack(const std::vector<Ref<SceneObject>>& stackMaterial) {
    CalculatePos(int(stackMaterial.size()));
    if (stackMaterial.empty()) {
        line = 0;
        column = 0;
    }
}

void StackSystem::CalculatePos(int stackCount) {
    ensureStarted();
    const int T = totalLineAndColumn > 0 ? totalLineAndColumn : 1;
    // The remaining count is also the index of the freed cell, so with T = 4 and 5 items left the
    // marker belongs in layer 1.
    height = stackCount / T;
    if ((stackCount + 1) % T == 0) {
        // The freed cell is the last one of its layer.
        line = _x;
        column = _y;
    } else {
        // One cell back from where the marker stood (cell stackCount + 1).
        if (column > 0 && line == 0) {
            // Stepping back over a column start lands on the previous column's last line. Clearing
            // oneTime keeps the test below from lowering that line again: from (0,1) the result is
            // (1,0), not (0,0).
            line = _x;
            --column;
            oneTime = false;
        }
        if (line > 0 && oneTime) --line;
    }
    oneTime = true;
    SceneObject* marker = materialDropPos.get();
    const StackSO* data = stackData.get();
    if (!marker || !data) return;
    marker->setLocalPosition(startPosOfDropPos +
                             Vec3{data->X() * float(column), data->Y() * float(height), data->Z() * float(line)});
}

Vec3 StackSystem::CellPosition(int k) const {
    const StackSO* data = stackData.get();
    if (!data || k < 0) return startPosOfDropPos;
    const int T = lines() * columns();
    const int r = k % T;
    return startPosOfDropPos +
           Vec3{data->X() * float(r / lines()), data->Y() * float(k / T), data->Z() * float(r % lines())};
}

void StackSystem::describe(TypeBuilder<StackSystem>& t) {
    t.field<&StackSystem::materialDropPos>("materialDropPos");
    t.field<&StackSystem::stackData>("stackData");
    t.field<&StackSystem::startPosOfDropPos>("startPosOfDropPos");
    t.field<&StackSystem::oneTime>("oneTime");
    t.field<&StackSystem::totalLineAndColumn>("totalLineAndColumn", range(0, 1000));
    t.field<&StackSystem::height>("height", range(0, 1000));
    t.field<&StackSystem::line>("line", range(0, 1000));
    t.field<&StackSystem::column>("column", range(0, 1000));
    t.field<&StackSystem::_x>("_x", range(0, 1000));
    t.field<&StackSystem::_y>("_y", range(0, 1000));
    t.operation<&StackSystem::DropPointHandle>("DropPointHandle");
}

}  // namespace sf::game
