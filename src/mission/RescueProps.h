#pragma once
// What the two rescue handlers share: the stretcher and the per-level carried props, shown at the
// pick-up. They differ only in where the level index comes from and whether levels above the story's
// ten have a carried prop:
//
//   class              level index                                   carried prop
//   Patients_Handler   "Clevels"                                     levels 0 to 9 only
//   Animals_Handler    "BikeCurrentLevel", or by "Mode" when          every level
//                      "PreMode" is 1: "Clevels"/"Clevels2"/"Clevels3"

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Component.h"

#include <string_view>
#include <vector>

namespace nr {

enum class RescueLevelSource { StoryLevel, FamilyKeys };

struct RescueProfile {
    RescueLevelSource source;
    bool storyLevelsOnly;
};

class RescueProps : public Behaviour {
  public:
    int currentLevel = 0;
    SceneObject* stretcher = nullptr;
    std::vector<SceneObject*> animalPickByRobot;

    /// Highest story level with a carried prop.
    static constexpr int kLastStoryLevel = 9;

    void start() override;
    /// Shows the stretcher and the level's carried prop.
    void PickAnimals();

    /// The level index the family keys select: "BikeCurrentLevel" unless "PreMode" is 1, then by "Mode".
    /// `source` receives the key it came from.
    static int familyLevel(std::string_view& source);

  protected:
    explicit RescueProps(RescueProfile profile) : profile_(profile) {}

  private:
    RescueProfile profile_;
    std::string_view levelKey_ = "\"Clevels\"";
};

/// Registers the shared fields and operations of a rescue handler class.
template <class T>
void registerRescueProps(ClassBuilder<T>& c) {
    c.shared("instance", &T::instance);
    c.template field<int>("currentLevel", &T::currentLevel);
    c.template field<SceneObject*>("stretcher", &T::stretcher);
    c.template field<std::vector<SceneObject*>>("animalPickByRobot", &T::animalPickByRobot);
    c.op("PickAnimals", &T::PickAnimals);
}

}  // namespace nr
