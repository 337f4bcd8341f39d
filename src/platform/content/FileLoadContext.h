#pragma once
// A LoadContext for content files read outside a scene (sound recipes, models): a failure throws
// ContentError whose text starts with the key path; references are refused.

#include "platform/content/LoadContext.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace nr {

class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class FileLoadContext : public LoadContext {
  public:
    [[noreturn]] void fail(const std::string& message) override;
    void objectRef(const nlohmann::json& v, std::function<void(SceneObject*)> set) override;
    void componentRef(const nlohmann::json& v, const ClassInfo& cls,
                      std::function<void(Component*)> set) override;
    SceneObject* currentObject() override { return nullptr; }
    void pushPath(const std::string& part) override { path_.push_back(part); }
    void popPath() override {
        if (!path_.empty()) path_.pop_back();
    }

  private:
    std::vector<std::string> path_;
};

}  // namespace nr
