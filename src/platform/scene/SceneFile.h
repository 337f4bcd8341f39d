#pragma once
// Scene files: the strict loader of content/scenes/*.json and content/prefabs/*.json.
//
// A load builds the object tree detached, creates components by class name and loads their fields,
// resolves every reference once the whole file (and its prefabs) is read, builds the templates, runs the
// generators, and only then makes the roots live (their creation steps run). Any fault refuses the whole
// file with one message: "<file>: object '<path>': component <Class>: field '<name>[i]': <what is wrong>".
//
// A load can run at once (load, loadString) or in steps of a time budget (a background load):
//   SceneFile f(engine, "scenes/city.json", options);
//   f.readFile(path);                 // or f.parse(text)
//   while (!f.step(4ms)) { ...next frame... }
//   SceneLoad done = f.take();

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Engine;
class Scene;
class SceneObject;

struct SceneLoadOptions {
    std::string sceneName;
    int buildIndex = -1;
    /// Make the roots live when the build is done (creation steps run). False: the scene is built and
    /// resolved but nothing runs; the caller makes `roots` live (background loads, check-content).
    bool goLive = true;
    /// The content folder holding prefabs/; empty: the engine's, or the source tree's.
    std::string contentDir;
};

/// The result of a load: the scene, or the one error message (the scene is then null).
struct SceneLoad {
    std::unique_ptr<Scene> scene;
    /// Top-level objects of the file (pass them to Scene::goLive when the load did not).
    std::vector<SceneObject*> roots;
    std::string error;
    explicit operator bool() const { return scene != nullptr; }
};

class SceneFile {
  public:
    /// A load into a new scene; `label` names the file in messages.
    SceneFile(Engine& engine, std::string label, SceneLoadOptions options = {});
    ~SceneFile();
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    /// Reads and parses the file; false (see error()) when it cannot.
    bool readFile(const std::string& path);
    /// Parses the text (comments allowed); false (see error()) when malformed.
    bool parse(std::string_view text);
    /// Builds for at most about `budget`; true once the load is finished or has failed.
    bool step(std::chrono::nanoseconds budget);
    /// Runs every remaining step.
    void finish();
    /// Share of the build done, 0 to 1.
    float progress() const;
    bool done() const;
    bool failed() const;
    const std::string& error() const;
    /// The finished load (call once, after step() returned true).
    SceneLoad take();

    /// Loads a scene file at once.
    static SceneLoad load(Engine& engine, const std::string& path, SceneLoadOptions options = {},
                          std::string label = {});
    /// Loads scene text at once (tests); `label` names it in messages.
    static SceneLoad loadString(Engine& engine, std::string_view text, std::string label = "scene",
                                SceneLoadOptions options = {});

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

/// Reads content/prefabs/<name>.json into `scene` as a template (never live) and returns its root; null
/// with `error` set when the prefab cannot be loaded. Each call builds a new template. `contentDir`
/// empty: the engine's content folder.
SceneObject* loadPrefab(Scene& scene, const std::string& name, std::string& error,
                        const std::string& contentDir = {});

}  // namespace nr
