#include "platform/scene/ContentCheck.h"

#include "platform/Engine.h"
#include "platform/content/ContentPath.h"
#include "platform/content/PictureRecipe.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace nr {

namespace fs = std::filesystem;

namespace {
// The .json entries of a folder; one that is not a regular file (a link loop, a FIFO, a folder) goes to
// `odd` with the reason, instead of stopping the check.
std::vector<std::string> jsonFiles(const fs::path& dir, std::vector<std::string>& odd) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        std::error_code fileEc;
        if (it->is_regular_file(fileEc))
            out.push_back(it->path().filename().string());
        else
            odd.push_back(it->path().filename().string() + ": not a regular file" +
                          (fileEc ? " (" + fileEc.message() + ")" : std::string()));
    }
    std::sort(out.begin(), out.end());
    std::sort(odd.begin(), odd.end());
    return out;
}

// The console errors written since `from` (a mark), for what the boot of a scene reports.
std::vector<std::string> errorsSince(size_t from) {
    std::vector<std::string> out;
    const auto& lines = console().lines();
    const size_t first = lines.size() - std::min(lines.size(), console().mark() - from);
    for (size_t i = first; i < lines.size(); ++i)
        if (lines[i].level == LogLevel::Error) out.push_back(lines[i].text);
    return out;
}
}  // namespace

int checkContent(const std::string& contentDir, std::ostream& out) {
    int problems = 0;
    auto problem = [&](const std::string& line) {
        out << line << "\n";
        ++problems;
    };
    out << "check-content: checking " << contentDir << "\n";

    // A throwaway engine: scenes need one to exist, nothing of it runs.
    Engine engine(EngineOptions{});

    std::vector<BuildEntry> build;
    {
        std::string text, why, error;
        if (!readTextFile(contentDir + "/scenes/build.json", text, &why))
            problem("scenes/build.json: cannot read the build list (" + why + ")");
        else if (!SceneManager::parseBuildList(text, build, error))
            problem("scenes/build.json: " + error);
        else if (build.empty())
            problem("scenes/build.json: the build list is empty; the game starts with build index 0");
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
        return bool(load);
    };
    std::vector<int> bootable;
    for (size_t i = 0; i < build.size(); ++i) {
        listed.insert(build[i].file);
        if (checkScene(build[i].file, build[i].name, int(i))) bootable.push_back(int(i));
    }
    std::vector<std::string> odd;
    // Scene files that the build list does not name are content too: they must load all the same.
    for (const std::string& f : jsonFiles(fs::path(contentDir) / "scenes", odd))
        if (f != "build.json" && !listed.count(f)) checkScene(f, f.substr(0, f.size() - 5), -1);
    for (const std::string& f : odd) problem("scenes/" + f);
    odd.clear();

    for (const std::string& f : jsonFiles(fs::path(contentDir) / "prefabs", odd)) {
        ++prefabs;
        Scene holder(engine, "check-content", -1);
        std::string error;
        if (!loadPrefab(holder, f.substr(0, f.size() - 5), error, contentDir)) problem(error);
    }
    for (const std::string& f : odd) problem("prefabs/" + f);

    // What loads must also start: each scene of the build list goes live in a headless game for a few
    // frames, as a player would reach it, and every console error it writes is a problem.
    if (problems == 0) {
        const LogLevel level = console().echoLevel();
        console().setEchoLevel(LogLevel::Error);
        for (int index : bootable) {
            EngineOptions eo;
            eo.contentDir = contentDir;
            eo.headless = true;
            eo.mute = true;
            Engine game(eo);
            const size_t mark = console().mark();
            if (game.scenes().loadSceneNow(index))
                for (int f = 0; f < 3; ++f) game.frame(1.0 / 60);
            for (const std::string& e : errorsSince(mark))
                problem("scenes/" + build[size_t(index)].file + ": starting it: " + e);
        }
        console().setEchoLevel(level);
    }

    // The game's pictures: drawn at start-up, so a recipe that does not fit is only seen here or in the log.
    std::vector<std::string> pictureErrors;
    PictureRecipe::loadAll(contentDir + "/pictures", pictureErrors);
    for (const std::string& e : pictureErrors) problem(e);

    out << "check-content: " << scenes << " scene" << (scenes == 1 ? "" : "s") << ", " << prefabs << " prefab"
        << (prefabs == 1 ? "" : "s") << ", " << problems << " problem" << (problems == 1 ? "" : "s") << " in "
        << contentDir << "\n";
    return problems == 0 ? 0 : 1;
}

}  // namespace nr
