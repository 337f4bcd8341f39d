#pragma once
// A fresh folder under the system's temporary directory, removed with all it holds when the test ends;
// and a content folder in one, for tests that load scenes by name from a build list of their own.

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace nr::test {

class TempDir {
  public:
    /// A new folder named `prefix` and six random characters.
    explicit TempDir(const std::string& prefix = "nr-test") {
        std::string t = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
        path_ = t;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder's path.
    const std::string& path() const { return path_; }
    /// The path of `name` inside the folder.
    std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }
    /// Writes `text` to `name` inside the folder, making the folders on the way; returns the file's path.
    std::string write(const std::string& name, const std::string& text) const {
        std::filesystem::path p = file(name);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + p.string());
        return p.string();
    }

  private:
    std::string path_;
};

/// One scene of a test's build list: its name, its file in scenes/ and that file's text.
struct SceneText {
    std::string name, file, json;
};

/// A content folder in a fresh temporary folder, so that what a test loads does not move with the
/// game's own scenes.
class ContentDir : public TempDir {
  public:
    using TempDir::TempDir;

    /// Writes scenes/build.json listing the scenes in this order, and each scene's file.
    void scenes(const std::vector<SceneText>& list) const {
        std::string build = R"({"scenes": [)";
        for (size_t i = 0; i < list.size(); ++i) {
            const SceneText& s = list[i];
            build += (i ? ", " : "") + std::string(R"({"name": ")") + s.name + R"(", "file": ")" + s.file +
                     R"("})";
            write("scenes/" + s.file, s.json);
        }
        write("scenes/build.json", build + "]}");
    }
};

}  // namespace nr::test
