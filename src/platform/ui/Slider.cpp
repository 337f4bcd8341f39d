/*
 * Holds a slider's value and tells listeners when it changes. Reads pass through constrain as
 * writes do, so value() fits the limits even if they changed after value_ was stored.
 */
#include "platform/ui/Slider.h"
#include "platform/scene/ClassBuilder.h"

#include <algorithm>
#include <cmath>

namespace nr {

float Slider::constrain(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (!wholeNumbers) return v;
    float r = std::round(v);
    // Rounding can leave the range: in 1.2..3, the value 1.2 rounds to 1 and is raised to 2.
    if (r < lo) r = std::ceil(lo);
    if (r > hi) r = std::floor(hi);
    return r >= lo && r <= hi ? r : v;  // a range without a whole number in it keeps the plain value
}

void Slider::setValue(float v) {
    float before = value();
    value_ = constrain(v);
    if (value() == before) return;
    // A listener may add or remove listeners, so the loop runs over a copy.
    auto copy = listeners_;
    for (auto& fn : copy)
        if (fn) fn(value());
}

float Slider::normalizedValue() const {
    float range = maxValue - minValue;
    // Swapped limits work too: from 10 to 0, a value of 2.5 gives 0.75.
    return range == 0 ? 0.0f : (value() - minValue) / range;
}

void Slider::reflect(ClassBuilder<Slider>& c) {
    c.field("minValue", &Slider::minValue);
    c.field("maxValue", &Slider::maxValue);
    c.field("wholeNumbers", &Slider::wholeNumbers);
    c.field("interactable", &Slider::interactable);
    c.field("value", &Slider::value_);
    c.op("setValue", &Slider::setValue);
}

}  // namespace nr

using nr::Slider;
NR_REGISTER(Slider, c) {
    Slider::reflect(c);
}
