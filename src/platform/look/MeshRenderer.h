#pragma once
// What an object looks like: a primitive or a model made of primitives, with its materials. The window
// draws it; headless it is data that tests and effects read and change.

#include "platform/look/Material.h"
#include "platform/look/ModelLibrary.h"
#include "platform/scene/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace nr {

class MeshRenderer : public Component {
  public:
    /// A primitive ("box", "cylinder", "sphere", "capsule", "plane", "quad") or a model of content/models/.
    std::string mesh = "box";
    /// Material slots: slot 0 dresses a primitive; a model's parts name their slot.
    std::vector<Material> materials;
    bool castShadows = true;
    bool receiveShadows = true;
    bool visible = true;

    void awake() override;

    /// Material of slot 0 (made white when the renderer has none).
    Material& material() { return materialAt(0); }
    /// Material of a slot. A slot past the end logs an error and gives slot 0.
    Material& materialAt(int slot);
    int materialCount() const { return int(materials.size()); }
    /// The model behind `mesh`, nullptr for a primitive or a model that cannot be read.
    std::shared_ptr<const Model> model() const;
    /// Drawn this frame: visible, enabled and its object active.
    bool drawn() const { return visible && running(); }
};

}  // namespace nr
