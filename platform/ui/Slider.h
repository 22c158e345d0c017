#pragma once
// A value between minValue and maxValue shown by a fill rect (and an optional handle): the
// fill's anchors along the slider's direction cover the normalised value, so a fill that
// stretches over its parent with a zero size delta shows exactly that fraction. When the fill
// carries a Filled image, the fill rect spans the whole slider along its direction instead and
// the image's fillAmount is the normalised value (its fill method and origin say how it grows).
//
// value() is always in range: a value written by content or by setValue is clamped (and
// rounded for wholeNumbers) when read. The fill follows at once after setValue, and otherwise
// when the interface is next brought up to date (a paint, or a read after a frame's end).
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace sf {

class RectTransform;

enum class SliderDirection : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

}  // namespace sf

template <>
struct sf::EnumNames<sf::SliderDirection> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
    }
};

namespace sf {

class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;  // optional

    static void describe(TypeBuilder<Slider>& t);

    float value() const;
    void setValue(float v);
    // 0 at minValue, 1 at maxValue; 0 when the range is empty.
    float normalizedValue() const;
    void setNormalizedValue(float n);
    // Moves the fill's and handle's anchors to the value.
    void updateVisuals();
    // Whether the fill and handle already show the value (updateVisuals would change nothing).
    bool visualsCurrent() const;

private:
    float clampValue(float v) const;
    // Brings the fill and handle to the value when `write`; whether any of them differed.
    bool visuals(bool write) const;
    float value_ = 0;
};

}  // namespace sf
