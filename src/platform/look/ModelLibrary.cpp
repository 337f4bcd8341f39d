/*
 * Loads models by name on first request and keeps them in one process-wide map. get() reads the
 * JSON through readContentJson, builds the model with Model::fromJson and shares the result as a
 * read-only pointer.
 */
#include "platform/look/ModelLibrary.h"

#include "platform/content/ContentPath.h"
#include "platform/services/Console.h"

#include <map>
#include <string>

namespace nr {

namespace {

struct Cache {
    std::map<std::string, std::shared_ptr<const Model>, std::less<>> models;  // nullptr: known broken
};
Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

bool ModelLibrary::isPrimitive(std::string_view mesh) {
    return enumIndex(mesh, kPrimitiveNames) >= 0;
}

std::shared_ptr<const Model> ModelLibrary::get(std::string_view name) {
    // Keyed by folder too: runs with another content folder must not see these models.
    std::string key = (contentDir() / "models" / std::string(name)).string();
    auto& models = cache().models;
    if (auto it = models.find(key); it != models.end()) return it->second;
    std::string error;
    std::shared_ptr<const Model> model;
    if (auto j = readContentJson("models", name, error)) {
        if (auto m = Model::fromJson(*j, error)) {
            // A model that gives no name of its own takes the one it was asked for by.
            if (m->name.empty()) m->name = std::string(name);
            model = std::make_shared<const Model>(std::move(*m));
        }
    }
    if (!model) logError("model '{}': {}", name, error);
    // A failure is stored as nullptr too, so later calls neither read the file nor log again until
    // clear().
    models.emplace(key, model);
    return model;
}

void ModelLibrary::clear() {
    // Models still held by callers stay alive through their shared pointers.
    cache().models.clear();
}

}  // namespace nr
