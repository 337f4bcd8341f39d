#pragma once
// A UI slider (loading bars, settings). Its value always lies in minValue..maxValue, and is a whole
// number when wholeNumbers is set; writes outside the range are clamped.

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Component.h"

#include <functional>
#include <vector>

namespace nr {

class Slider : public Component {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;

    float value() const { return constrain(value_); }
    /// Sets the value (clamped, rounded for whole numbers); listeners hear of a change.
    void setValue(float v);
    void setValueWithoutNotify(float v) { value_ = constrain(v); }
    /// The value as a fraction 0..1 of the range (for drawing the bar).
    float normalizedValue() const;

    /// A listener added in code, called with the new value on every change.
    void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }

    void awake() override { value_ = constrain(value_); }

    /// The registration, which needs the stored value.
    static void reflect(ClassBuilder<Slider>& c);

  private:
    float constrain(float v) const;

    float value_ = 0;
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace nr
