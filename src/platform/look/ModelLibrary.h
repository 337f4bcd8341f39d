#pragma once
// Models read from content/models/, each once per content folder.

#include "platform/look/Model.h"

#include <memory>
#include <string_view>

namespace nr {

/// Models read from the content folder, each once.
class ModelLibrary {
  public:
    /// The model content/models/NAME.json; nullptr when it is missing or broken (one error line per name).
    static std::shared_ptr<const Model> get(std::string_view name);
    /// True when the name is a primitive ("box", ...) rather than a model.
    static bool isPrimitive(std::string_view mesh);
    /// Forgets every model read (content changed on disk).
    static void clear();
};

}  // namespace nr
