#include "platform/scene/ContentCheck.h"

#include "platform/Engine.h"
#include "platform/content/PictureRecipe.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace nr {

namespace fs = std::filesystem;

namespace {
std::vector<std::string> jsonFiles(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json")
            out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

int checkContent(const std::string& contentDir, std::ostream& out) {
    int problems = 0;
    auto problem = [&](const std::string& line) {
        out << line << "\n";
        ++problems;
    };

    // A throwaway engine: scenes need one to exist, nothing of it runs.
    Engine engine(EngineOptions{});

    std::vector<BuildEntry> build;
    {
        std::ifstream in(contentDir + "/scenes/build.json", std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string error;
        if (!in)
            problem("scenes/build.json: cannot read the build list");
        else if (!SceneManager::parseBuildList(ss.str(), build, error))
            problem("scenes/build.json: " + error);
    }

    int scenes = 0, prefabs = 0;
    std::set<std::string> listed;
    auto checkScene = [&](const std::string& file, const std::string& name, int index) {
        ++scenes;
        SceneLoadOptions o;
        o.sceneName = name;
        o.buildIndex = index;
        o.goLive = false;
        o.contentDir = contentDir;
        SceneLoad load = SceneFile::load(engine, contentDir + "/scenes/" + file, o, "scenes/" + file);
        if (!load) problem(load.error);
    };
    for (size_t i = 0; i < build.size(); ++i) {
        listed.insert(build[i].file);
        checkScene(build[i].file, build[i].name, int(i));
    }
    // Scene files that the build list does not name are content too: they must load all the same.
    for (const std::string& f : jsonFiles(fs::path(contentDir) / "scenes"))
        if (f != "build.json" && !listed.count(f)) checkScene(f, f.substr(0, f.size() - 5), -1);

    for (const std::string& f : jsonFiles(fs::path(contentDir) / "prefabs")) {
        ++prefabs;
        Scene holder(engine, "check-content", -1);
        std::string error;
        if (!loadPrefab(holder, f.substr(0, f.size() - 5), error, contentDir)) problem(error);
    }

    // The game's pictures: drawn at start-up, so a recipe that does not fit is only seen here or in the log.
    std::vector<std::string> pictureErrors;
    PictureRecipe::loadAll(contentDir + "/pictures", pictureErrors);
    for (const std::string& e : pictureErrors) problem(e);

    out << "check-content: " << scenes << " scene" << (scenes == 1 ? "" : "s") << ", " << prefabs << " prefab"
        << (prefabs == 1 ? "" : "s") << ", " << problems << " problem" << (problems == 1 ? "" : "s") << "\n";
    return problems == 0 ? 0 : 1;
}

}  // namespace nr
