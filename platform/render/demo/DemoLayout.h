#pragma once
// Where the render demo puts its 2D elements; shared with the test that checks its
// screenshot.
#include "platform/math/Math.h"
#include "platform/render/RenderTypes.h"

namespace sf::render::demo {

inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

// Opaque top bar with the title (left) and the money counter (right).
inline constexpr Rect kTopPanel{16, 16, 508, 96};
inline constexpr Color kTopPanelColor{1.f, 1.f, 1.f, 1.f};
inline constexpr Color kTitleColor{0.20f, 0.22f, 0.30f, 1.f};
// The title's bounding box lies inside this rectangle.
inline constexpr Rect kTitleArea{36, 30, 260, 70};

// Button at the bottom.
inline constexpr Rect kButton{120, 836, 300, 84};
inline constexpr Color kButtonColor{0.99f, 0.52f, 0.45f, 1.f};

}  // namespace sf::render::demo
