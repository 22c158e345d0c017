#pragma once
// The cell spacing of a pile, shared by the piles that look alike.
#include "platform/scene/Template.h"
#include "platform/scene/TypeInfo.h"

namespace sf::game {

class StackSO : public Asset {
public:
    float x = 0.5f;  // between neighbouring columns, along the drop marker's local x
    float y = 0.3f;  // height of one layer, along local y
    float z = 0.5f;  // between neighbouring cells of one line, along local z

    float X() const { return x; }
    float Y() const { return y; }
    float Z() const { return z; }

    static void describe(TypeBuilder<StackSO>& t) {
        t.field<&StackSO::x>("x");
        t.field<&StackSO::y>("y");
        t.field<&StackSO::z>("z");
    }
};

}  // namespace sf::game
