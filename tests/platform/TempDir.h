#pragma once
// A fresh folder under the system's temporary directory, removed with all it holds when the test ends.

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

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

  private:
    std::string path_;
};

}  // namespace nr::test
