/*
 * Keeps the fill fraction within range and registers the picture's fields.
 */
#include "platform/ui/Image.h"
#include "platform/scene/ClassBuilder.h"

#include <cmath>

namespace nr {

// Infinity and NaN give an empty picture, not a full one: 1.7 becomes 1, but infinity becomes 0.
void Image::setFillAmount(float f) {
    fillAmount_ = std::isfinite(f) ? clamp01(f) : 0.0f;
}

void Image::reflect(ClassBuilder<Image>& c) {
    c.field("sprite", &Image::sprite);
    c.field("color", &Image::color);
    c.field("filled", &Image::filled);
    c.field("fillMethod", &Image::fillMethod);
    c.field("fillAmount", &Image::fillAmount_);
    c.op("setFillAmount", &Image::setFillAmount);
}

}  // namespace nr

using nr::Image;
NR_REGISTER(Image, c) {
    Image::reflect(c);
}
