#pragma once
// A UI picture. A filled image shows only part of its picture: fillAmount, always within 0..1, of it,
// cut horizontally, vertically or round like a clock hand (progress rings, bars).

#include "platform/scene/Component.h"
#include "platform/scene/EnumField.h"

#include <string>

namespace nr {

template <class T>
class ClassBuilder;

enum class FillMethod { Horizontal, Vertical, Radial360 };

inline constexpr std::string_view kFillMethodNames[] = {"Horizontal", "Vertical", "Radial360"};

template <>
struct FieldTraits<FillMethod> : EnumFieldTraits<FillMethod, kFillMethodNames, std::size(kFillMethodNames)> {
};

class Image : public Component {
  public:
    std::string sprite;  // picture name
    Color color = Color::white();
    bool filled = false;
    FillMethod fillMethod = FillMethod::Radial360;

    float fillAmount() const { return clamp01(fillAmount_); }
    /// Sets the shown fraction, clamped into 0..1 (so a filling ring reaches exactly 1).
    void setFillAmount(float f);

    void awake() override { setFillAmount(fillAmount_); }

    /// The registration, which needs the stored fill amount.
    static void reflect(ClassBuilder<Image>& c);

  private:
    float fillAmount_ = 1;
};

}  // namespace nr
