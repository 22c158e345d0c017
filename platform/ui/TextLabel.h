#pragma once
// A line (or lines, split at '\n' by the renderer) of text placed in its element's rect.
// fontSize is in canvas units, so text scales with the canvas like everything else.
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace sf {

enum class TextAlignment : int32_t {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

}  // namespace sf

template <>
struct sf::EnumNames<sf::TextAlignment> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
                {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}};
    }
};

namespace sf {

class TextLabel : public Component {
public:
    std::string text;
    float fontSize = 36;  // canvas units
    Color color{0.1f, 0.1f, 0.1f, 1};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;
    // Labels usually let presses through to what is behind them.
    bool raycastTarget = false;
    // Long text shrinks to the rect's width and height (measured by the painter), down to
    // minFontSize.
    bool shrinkToFit = false;
    float minFontSize = 12;

    static void describe(TypeBuilder<TextLabel>& t);

    void setText(std::string_view s) { text.assign(s); }
};

}  // namespace sf
