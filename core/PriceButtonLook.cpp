/*
 * Finds an upgrade row's button and switches its graphic between a remembered colour and grey,
 * writing only when the state changes.
 */
#include "core/PriceButtonLook.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace sf::game {

Button* PriceButtonOf(TextLabel* priceLabel) {
    SceneObject* parent = priceLabel ? priceLabel->object().parent() : nullptr;
    return parent ? parent->getComponent<Button>() : nullptr;
}

void PriceButtonLook::show(Button* button, bool buyable) {
    if (!button) return;
    Image* img = button->targetGraphic.get();
    if (!img) img = button->object().getComponent<Image>();
    if (!img) return;
    if (img != image_.get()) {
        // First sight of this graphic: whatever it shows now is the designer's colour.
        image_ = img;
        // Taken before this call can grey the graphic, so turning buyable again restores this
        // exact colour.
        designed_ = img->color;
        greyed_ = false;
    }
    // The look already matches, as with buyable true and greyed_ false.
    if (buyable == !greyed_) return;
    greyed_ = !buyable;
    img->color = buyable ? designed_ : kGrey;
}

}  // namespace sf::game
