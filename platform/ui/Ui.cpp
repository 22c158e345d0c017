/*
 * Connects the toolkit to a session by registering its component types and creating its system.
 */
#include "platform/ui/Ui.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIParticle.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VerticalLayout.h"

namespace sf {

// The returned type infos are dropped: the calls are made for the descriptions they set up, so a
// new component type needs its own line here.
void registerUiTypes() {
    typeOf<Canvas>();
    typeOf<RectTransform>();
    typeOf<TextLabel>();
    typeOf<Image>();
    typeOf<Slider>();
    typeOf<Button>();
    typeOf<ScrollView>();
    typeOf<VerticalLayout>();
    typeOf<UIParticle>();
}

std::unique_ptr<RuntimeSystem> makeUiSystem(Runtime& rt) { return std::make_unique<UiSystem>(rt); }

}  // namespace sf
