#pragma once
// Hooks for the session: the toolkit's component types and its system.
#include <memory>

namespace sf {

class Runtime;
class RuntimeSystem;

// Describes Canvas, RectTransform, TextLabel, Image, Slider, Button, ScrollView and
// VerticalLayout, so content can name them.
void registerUiTypes();
// A new UiSystem for rt (the session adds it to the runtime).
std::unique_ptr<RuntimeSystem> makeUiSystem(Runtime& rt);

}  // namespace sf
