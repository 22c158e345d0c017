/*
 * Turns a stored number into a place on a track: the value is clamped when read, mapped to 0..1,
 * then written into the anchors of the fill and handle, or into a Filled image's fillAmount.
 * Updating and checking go through one shared routine, so both agree on what the visuals should
 * be. setValue stores and then moves the visuals at once; a field written directly shows only
 * after the next updateVisuals.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CanvasRect.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sf {

void Slider::describe(TypeBuilder<Slider>& t) {
    t.field<&Slider::minValue>("minValue");
    t.field<&Slider::maxValue>("maxValue");
    t.field<&Slider::value_>("value");
    t.field<&Slider::wholeNumbers>("wholeNumbers");
    t.field<&Slider::direction>("direction");
    t.field<&Slider::fillRect>("fillRect");
    t.field<&Slider::handleRect>("handleRect");
    t.operation<&Slider::setValue>("SetValue");
}

// The bounds are sorted because minValue may lie above maxValue and std::clamp needs lo <= hi.
// Rounding comes first, so the range has the last word: with 0 to 2.5 and wholeNumbers, 2.7 rounds
// to 3 and ends at 2.5.
float Slider::clampValue(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (wholeNumbers) v = std::round(v);
    return std::clamp(v, lo, hi);
}

float Slider::value() const { return clampValue(value_); }

void Slider::setValue(float v) {
    value_ = clampValue(v);
    updateVisuals();
}

float Slider::normalizedValue() const {
    // The range may be negative: from 10 down to 0 it is -10, so value 10 gives 0 and value 0
    // gives 1.
    float range = maxValue - minValue;
    if (std::fabs(range) < 1e-12f) return 0;
    return clamp01((value() - minValue) / range);
}

void Slider::setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * clamp01(n)); }

void Slider::updateVisuals() { visuals(true); }

bool Slider::visualsCurrent() const { return !visuals(false); }

bool Slider::visuals(bool write) const {
    float n = normalizedValue();
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    auto axis = [vertical](Vec2& v) -> float& { return vertical ? v.y : v.x; };
    // Without `write` nothing changes: the answer is whether a write would change anything.
    bool differs = false;
    auto set = [&](float& field, float v) {
        if (sameBits(field, v)) return;
        differs = true;
        if (write) field = v;
    };
    if (RectTransform* fill = fillRect.get()) {
        // A filled image on the fill shows the value by its fill amount over the whole fill
        // rect (a picture revealed bottom-up), the others by the fill rect's anchors.
        Image* image = fill->getComponent<Image>();
        if (image && image->imageType == ImageType::Filled) {
            set(axis(fill->anchorMin), 0);
            set(axis(fill->anchorMax), 1);
            set(image->fillAmount, n);
        } else {
            set(axis(fill->anchorMin), reversed ? 1 - n : 0);
            set(axis(fill->anchorMax), reversed ? 1 : n);
        }
    }
    if (RectTransform* handle = handleRect.get()) {
        // Reversed directions measure from the far end: n = 0.25 puts the handle at 0.75, where
        // the fill's span from 0.75 to 1 begins.
        float at = reversed ? 1 - n : n;
        set(axis(handle->anchorMin), at);
        set(axis(handle->anchorMax), at);
    }
    return differs;
}

}  // namespace sf
