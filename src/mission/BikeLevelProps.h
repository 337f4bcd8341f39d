#pragma once
// What the bike-family prop lists share: on every enable they read "BikeCurrentLevel" and show one
// entry of their list. They differ only in the list and in how the level picks its entry:
//
//   class           list        entry for level L
//   BikeAnimals     animals     L
//   BikeCivilians   civilians   L - 20 from level 20 on, else L - 10 (levels below 10 show none)

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Component.h"

#include <string_view>
#include <vector>

namespace nr {

struct BikePropsProfile {
    std::string_view listField;
    int (*entryFor)(int level);  // negative: the level has no entry
};

class BikeLevelProps : public Behaviour {
  public:
    int currentLevel = 0;

    void onEnable() override;

  protected:
    explicit BikeLevelProps(BikePropsProfile profile) : profile_(profile) {}
    virtual std::vector<SceneObject*>& props() = 0;

  private:
    BikePropsProfile profile_;
};

/// Registers the level field of a bike-family prop list class.
template <class T>
void registerBikeLevelProps(ClassBuilder<T>& c) {
    c.template field<int>("currentLevel", &T::currentLevel);
}

}  // namespace nr
