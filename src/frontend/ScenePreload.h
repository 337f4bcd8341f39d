#pragma once
// A scene change that is known seconds before it happens (a loading panel's fixed wait): the scene is
// built in the background while the panel shows, with its activation held, so that the change itself
// takes no more than a frame when the wait is over.

#include <memory>
#include <string>
#include <string_view>

namespace nr {

class LoadOperation;

class ScenePreload {
  public:
    /// Starts building `name` in the background, held. A scene that is not in the build list is left
    /// for go() to report, when the change was due; a second begin of the same scene reuses the first.
    void begin(std::string_view name);
    /// Changes to `name` now: the held scene when it was begun, else a load at the end of the frame. False
    /// when the scene is not in the build list: the scene manager says so and the current scene stays.
    bool go(std::string_view name);
    /// The background build's progress, 0 to 1 (0 when nothing is being built).
    float progress() const;

  private:
    std::shared_ptr<LoadOperation> op_;
    std::string name_;
};

}  // namespace nr
