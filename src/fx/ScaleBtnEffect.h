#pragma once
// A button that breathes to draw the eye: from its first frame its scale eases towards `targetScale` and
// back, every 0.5 s, with an elastic ease-out, for as long as it is shown.

#include "platform/scene/Component.h"

namespace nr {

class ScaleBtnEffect : public Behaviour {
  public:
    Vec3 targetScale{1.1f, 1.1f, 1};

    static constexpr float kSeconds = 0.5f;

    void start() override;
};

}  // namespace nr
