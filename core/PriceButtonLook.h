#pragma once
// The look of an upgrade panel's buy button: its graphic keeps the designer's colour while the
// next level can be bought and turns grey while the balance is short of the price or the line
// is at its top level. Greying changes only the look: the button keeps taking presses, and a
// purchase the balance cannot cover is refused by the station, silently.
#include "platform/math/Math.h"
#include "platform/scene/Ref.h"

namespace sf {
class Button;
class Image;
class TextLabel;
}  // namespace sf

namespace sf::game {

// The price button of an upgrade row: the Button on its price label's parent, or nullptr.
Button* PriceButtonOf(TextLabel* priceLabel);

class PriceButtonLook {
public:
    static constexpr Color kGrey{0.62f, 0.64f, 0.67f, 1};

    // Shows `button` (its target graphic) as buyable or greyed. Nothing happens without a
    // button or a graphic.
    void show(Button* button, bool buyable);
    bool greyed() const { return greyed_; }

private:
    Ref<Image> image_;
    Color designed_;  // the graphic's colour as the designer set it
    bool greyed_ = false;
};

}  // namespace sf::game
