/*
 * Turns a load failure into a ContentError prefixed with the joined key path, and refuses object
 * and component references the same way.
 */
#include "platform/content/FileLoadContext.h"

namespace nr {

void FileLoadContext::fail(const std::string& message) {
    std::string p;
    for (auto& s : path_) p += s;
    // Parts ".layers[1]" and ".freq" read as "layers[1].freq".
    if (!p.empty() && p.front() == '.') p.erase(0, 1);
    throw ContentError(p.empty() ? message : p + ": " + message);
}

void FileLoadContext::objectRef(const nlohmann::json&, std::function<void(SceneObject*)>) {
    fail("this file holds no object references");
}

void FileLoadContext::componentRef(const nlohmann::json&, const ClassInfo&, std::function<void(Component*)>) {
    fail("this file holds no component references");
}

}  // namespace nr
