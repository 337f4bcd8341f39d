/*
 * Keeps the list of scenes read from scenes/build.json and replaces the engine's active scene with
 * one of them. loadScene only records an index and loadSceneAsync only queues an operation;
 * endOfFrame does the work for both, while loadSceneNow loads and swaps within the call. Every
 * load is built with goLive off, so a scene that fails to load leaves the active one in place, and
 * creation steps start after the engine has received the new scene. The build list must be loaded
 * first, since names and indices are checked against it.
 */
#include "platform/scene/SceneManager.h"

#include "platform/Engine.h"
#include "platform/content/ContentPath.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <unordered_set>

namespace nr {

using nlohmann::json;

// Exists only while the load is pending: it is released on failure or just before activation, so a
// non-null build_ means work or activation remains.
struct LoadOperation::Build {
    std::unique_ptr<SceneFile> file;
    std::string path;
    // Set once reading has been attempted, even if it failed.
    bool parsed = false;
};

namespace {
// Building fills progress only up to this share: a half-built scene reports 0.45, and a built one
// waiting for activation stays at 0.9 until activation sets 1.
constexpr float kLoadedProgress = 0.9f;

void activate(Engine& engine, SceneLoad& load) {
    // The pointer is taken first because load.scene is null after the move.
    Scene* s = load.scene.get();
    engine.replaceActiveScene(std::move(load.scene));
    s->goLive(load.roots);
}
}  // namespace

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

// On failure `out` is left empty and `error` says why, so a partly read list never reaches the
// caller.
bool SceneManager::parseBuildList(std::string_view text, std::vector<BuildEntry>& out, std::string& error) {
    out.clear();
    json doc;
    try {
        // The last two arguments make the parser throw on malformed text and skip comments.
        doc = json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const json::exception& e) {
        std::string w = e.what();
        size_t close = w.find("] ");
        error = close == std::string::npos ? w : w.substr(close + 2);
        return false;
    }
    // The size test refuses extra top-level keys.
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = "expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}";
        return false;
    }
    std::unordered_set<std::string> names;
    const json& list = doc["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        auto bad = [&](const std::string& what) {
            error = fmt::format("scenes[{}]: {}", i, what);
            out.clear();
            return false;
        };
        if (!e.is_object()) return bad("expected an object");
        BuildEntry b;
        for (auto& el : e.items()) {
            if (el.key() != "name" && el.key() != "file")
                return bad(fmt::format("unknown key \"{}\"", el.key()));
            if (!el.value().is_string() || el.value().get_ref<const std::string&>().empty())
                return bad(fmt::format("\"{}\" must be a non-empty text", el.key()));
        }
        // The loop above checks only the keys that are there, so missing ones are caught here.
        if (!e.contains("name") || !e.contains("file"))
            return bad("an entry needs a \"name\" and a \"file\"");
        b.name = e["name"].get<std::string>();
        b.file = e["file"].get<std::string>();
        if (!isSafeContentName(b.file))
            return bad(fmt::format("\"{}\" is not a file of content/scenes", b.file));
        // indexOf returns the first match, so a second entry of the same name could not be reached
        // by name.
        if (!names.insert(b.name).second) return bad(fmt::format("scene \"{}\" is listed twice", b.name));
        out.push_back(std::move(b));
    }
    return true;
}

// The old list is dropped before reading, so after a failure every name and index is refused.
bool SceneManager::loadBuildList(const std::string& contentDir) {
    contentDir_ = contentDir;
    build_.clear();
    const std::string path = contentDir + "/scenes/build.json";
    std::string text, why;
    if (!readTextFile(path, text, &why)) {
        logError("scene manager: cannot read the build list {} ({})", path, why);
        return false;
    }
    std::string error;
    if (!parseBuildList(text, build_, error)) {
        logError("scene manager: scenes/build.json: {}", error);
        return false;
    }
    return true;
}

int SceneManager::indexOf(std::string_view name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == name) return int(i);
    return -1;
}

bool SceneManager::validIndex(int buildIndex, const char* what) const {
    if (buildIndex >= 0 && buildIndex < int(build_.size())) return true;
    logError("scene manager: {}: no scene with build index {} in the build list ({} scenes)", what,
             buildIndex, build_.size());
    return false;
}

// True means the request was accepted, not that the scene loaded. A later request in the same
// frame replaces this one.
bool SceneManager::loadScene(std::string_view name) {
    int i = indexOf(name);
    if (i < 0) {
        logError("scene manager: no scene \"{}\" in the build list", name);
        return false;
    }
    requested_ = i;
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    if (!validIndex(buildIndex, "loadScene")) return false;
    requested_ = buildIndex;
    return true;
}

std::shared_ptr<LoadOperation> SceneManager::loadSceneAsync(std::string_view name) {
    int i = indexOf(name);
    if (i < 0) {
        logError("scene manager: no scene \"{}\" in the build list", name);
        return nullptr;
    }
    return startAsync(i);
}

std::shared_ptr<LoadOperation> SceneManager::loadSceneAsync(int buildIndex) {
    if (!validIndex(buildIndex, "loadSceneAsync")) return nullptr;
    return startAsync(buildIndex);
}

// The index must already be valid. The queue shares ownership of the operation, so the load
// continues even if the caller drops the handle.
std::shared_ptr<LoadOperation> SceneManager::startAsync(int buildIndex) {
    const BuildEntry& e = build_[size_t(buildIndex)];
    auto op = std::make_shared<LoadOperation>();
    op->name_ = e.name;
    op->index_ = buildIndex;
    op->build_ = std::make_shared<LoadOperation::Build>();
    SceneLoadOptions options;
    options.sceneName = e.name;
    options.buildIndex = buildIndex;
    options.goLive = false;
    options.contentDir = contentDir_;
    op->build_->file = std::make_unique<SceneFile>(engine_, "scenes/" + e.file, std::move(options));
    op->build_->path = contentDir_ + "/scenes/" + e.file;
    async_.push_back(op);
    return op;
}

bool SceneManager::loadSceneNow(std::string_view name) {
    int i = indexOf(name);
    if (i < 0) {
        logError("scene manager: no scene \"{}\" in the build list", name);
        return false;
    }
    return loadSceneNow(i);
}

bool SceneManager::loadSceneNow(int buildIndex) {
    if (!validIndex(buildIndex, "loadSceneNow")) return false;
    const BuildEntry& e = build_[size_t(buildIndex)];
    SceneLoadOptions options;
    options.sceneName = e.name;
    options.buildIndex = buildIndex;
    options.goLive = false;
    options.contentDir = contentDir_;
    SceneLoad load = SceneFile::load(engine_, contentDir_ + "/scenes/" + e.file, options, "scenes/" + e.file);
    if (!load) {
        logError("scene manager: scene \"{}\" not loaded: {}", e.name, load.error);
        return false;
    }
    activate(engine_, load);
    return true;
}

const std::string& SceneManager::activeSceneName() const {
    return engine_.scene().name();
}
int SceneManager::activeSceneIndex() const {
    return engine_.scene().buildIndex();
}

// One background load: the file is read and parsed in one frame, then built within the frame's budget.
void SceneManager::advance(LoadOperation& op, std::chrono::steady_clock::time_point deadline) {
    LoadOperation::Build& b = *op.build_;
    SceneFile& f = *b.file;
    if (!b.parsed) {
        b.parsed = true;
        f.readFile(b.path);
    } else if (!f.done() && !f.failed()) {
        // Once the deadline has passed the difference is negative; it is clamped to zero.
        f.step(std::max<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now(), {}));
    }
    if (f.failed()) {
        op.failed_ = true;
        op.done_ = true;
        op.error_ = f.error();
        // This destroys the SceneFile that `b` and `f` refer to, so the error is copied out first
        // and neither may be used afterwards.
        op.build_.reset();
        logError("scene manager: scene \"{}\" not loaded: {}", op.name_, op.error_);
        return;
    }
    op.progress_ = kLoadedProgress * f.progress();
}

void SceneManager::endOfFrame() {
    // One deadline serves all background loads, so those queued earlier use the budget first.
    const auto deadline = std::chrono::steady_clock::now() + asyncBudget_;
    bool activated = false;
    // Activation runs the new scene's creation steps, which may start loads of their own (async_ grows)
    // and end the old scene's behaviours with their handles on this load: hold it while it finishes.
    std::vector<std::shared_ptr<LoadOperation>> pending = async_;
    for (const std::shared_ptr<LoadOperation>& keep : pending) {
        LoadOperation& op = *keep;
        if (op.build_ && !op.build_->file->done()) advance(op, deadline);
        // build_ is tested again because advance releases it on failure. At most one scene
        // activates per frame; other finished loads wait in the queue.
        if (op.build_ && op.build_->file->done() && op.allowSceneActivation && !activated) {
            SceneLoad load = op.build_->file->take();
            // The operation is marked finished before activation, so creation steps that look at
            // it see its final state.
            op.build_.reset();
            op.progress_ = 1;
            op.done_ = true;
            activated = true;
            activate(engine_, load);
        }
    }
    async_.erase(std::remove_if(async_.begin(), async_.end(), [](const auto& op) { return op->done_; }),
                 async_.end());
    if (requested_ >= 0) {
        int i = requested_;
        // Cleared before loading, so a loadScene call made by the new scene's creation steps is
        // kept for the next frame's end.
        requested_ = -1;
        loadSceneNow(i);
    }
}

}  // namespace nr
