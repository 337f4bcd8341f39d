/*
 * Gives a renderer its materials by slot and finds the model behind its mesh name. Models are
 * shared through ModelLibrary, while the materials belong to this component and may be changed.
 */
#include "platform/look/MeshRenderer.h"

#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void MeshRenderer::awake() {
    if (mesh.empty())
        logError("MeshRenderer on '{}': field 'mesh' is empty", object()->path());
    else
        model();  // reads the model now, so a missing one is reported at load
}

Material& MeshRenderer::materialAt(int slot) {
    // Slot 0 must exist before the range check, since a bad slot falls back to it. The returned
    // reference lasts only until `materials` grows or is replaced.
    if (materials.empty()) materials.emplace_back();
    if (slot < 0 || size_t(slot) >= materials.size()) {
        logError("MeshRenderer on '{}': field 'materials' has no index {} (it has {})", object()->path(),
                 slot, materials.size());
        return materials[0];
    }
    return materials[size_t(slot)];
}

std::shared_ptr<const Model> MeshRenderer::model() const {
    // Primitive names are sorted out first, so they are never looked up as model files.
    if (mesh.empty() || ModelLibrary::isPrimitive(mesh)) return nullptr;
    return ModelLibrary::get(mesh);
}

}  // namespace nr

using nr::MeshRenderer;
NR_REGISTER(MeshRenderer, c) {
    c.field("mesh", &MeshRenderer::mesh);
    c.field("materials", &MeshRenderer::materials);
    c.field("castShadows", &MeshRenderer::castShadows);
    c.field("receiveShadows", &MeshRenderer::receiveShadows);
    c.field("visible", &MeshRenderer::visible);
}
