#pragma once
// One scene at a time: loads by name or build index, at the end of the frame or in the background
// with progress and an allow-activation switch.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Engine;
class Scene;

struct BuildEntry {
    std::string name;
    std::string file;  // path relative to content/scenes/
};

/// A background load. Progress runs from 0 to 0.9 while the scene is built, holds at 0.9 until
/// activation is allowed, and the operation is done once the new scene has replaced the old (progress 1).
/// A scene file that cannot be loaded ends the operation too: done, failed, the current scene kept.
class LoadOperation {
  public:
    /// 0 to 0.9 while building, 0.9 while activation is held, 1 when done.
    float progress() const { return progress_; }
    /// The new scene has replaced the old, or the load failed.
    bool isDone() const { return done_; }
    /// The scene file could not be loaded (error() says why); the current scene stayed.
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    /// While false the load holds at 0.9 and the current scene stays.
    bool allowSceneActivation = true;
    /// The scene being loaded.
    const std::string& sceneName() const { return name_; }

  private:
    friend class SceneManager;
    struct Build;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    std::string name_;
    int index_ = -1;
    std::shared_ptr<Build> build_;
};

class SceneManager {
  public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    /// Reads the build list (content/scenes/build.json). False, with a console error, when it cannot.
    bool loadBuildList(const std::string& contentDir);
    /// Parses build-list text; false with `error` set when it is malformed.
    static bool parseBuildList(std::string_view text, std::vector<BuildEntry>& out, std::string& error);
    const std::string& contentDir() const { return contentDir_; }
    const std::vector<BuildEntry>& buildList() const { return build_; }
    /// Build index of a scene name; -1 when it is not in the build list.
    int indexOf(std::string_view name) const;

    /// Requests a scene change at the end of this frame. An unknown name or index logs an error and
    /// keeps the current scene; returns false then.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    /// Loads in the background; nullptr (with a console error) when the scene is not in the build list.
    std::shared_ptr<LoadOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<LoadOperation> loadSceneAsync(int buildIndex);

    /// Loads and activates a scene now, outside the frame (boot, scenarios, tests). False on error.
    bool loadSceneNow(std::string_view name);
    bool loadSceneNow(int buildIndex);

    /// Name and build index of the scene running now.
    const std::string& activeSceneName() const;
    int activeSceneIndex() const;

    /// Frame step 10: advances background loads and performs a requested change.
    void endOfFrame();

    /// Time a frame gives to background loads (default 4 ms); each frame builds a little even at 0.
    void setAsyncBudget(std::chrono::microseconds budget) { asyncBudget_ = budget; }

  private:
    bool validIndex(int buildIndex, const char* what) const;
    std::shared_ptr<LoadOperation> startAsync(int buildIndex);
    void advance(LoadOperation& op, std::chrono::steady_clock::time_point deadline);

    Engine& engine_;
    std::string contentDir_;
    std::vector<BuildEntry> build_;
    int requested_ = -1;
    std::vector<std::shared_ptr<LoadOperation>> async_;
    std::chrono::microseconds asyncBudget_{4000};
};

}  // namespace nr
