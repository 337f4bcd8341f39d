#pragma once
// Shows the chosen power effect ("effectno") on an animated character: the character's animation calls
// the four activate operations as its events, enabling hides the effects again, and each shown effect
// follows its attach point after every frame's other work.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class Mavo_EffectEvent1 : public Behaviour {
  public:
    /// One per effect number, following CharacterAttachPoint.
    std::vector<SceneObject*> CharacterEffect;
    SceneObject* CharacterAttachPoint = nullptr;
    SceneObject* CharacterEffect2 = nullptr;
    SceneObject* CharacterAttachPoint2 = nullptr;
    /// One per effect number, following AttachPoint.
    std::vector<SceneObject*> Effect;
    SceneObject* AttachPoint = nullptr;
    SceneObject* AdditionalEffect = nullptr;
    SceneObject* AdditionalEffectAttachPoint = nullptr;

    void onEnable() override;
    void lateUpdate() override;

    void ActivateEffect();
    void ActivateAdditionalEffect();
    void ActivateCharacterEffect();
    void ActivateCharacterEffect2();

  private:
    /// Element "effectno" of a list (brought into it), or nullptr when the list is empty or the element
    /// unset. A number outside the list is named on the console when `report` is set.
    SceneObject* chosen(const std::vector<SceneObject*>& list, const char* field, bool report = true) const;
};

}  // namespace nr
