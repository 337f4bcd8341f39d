/*
 * Resolves each wheel record once, at start, to a vehicle controller and a wheel index, then uses
 * that pair every frame to place the mesh. `found_` runs parallel to `_vehicleWheels`, so both are
 * read with the same index.
 */
#include "fx/WheelMeshes.h"

#include "core/SceneRefs.h"
#include "platform/content/JsonFields.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

#include <algorithm>

namespace nr {

void FieldTraits<WheelRecord>::load(WheelRecord& v, const nlohmann::json& j, LoadContext& ctx) {
    JsonFields fields(j, ctx, "a wheel record", {"_wheelCollider", "_wheelMesh"});
    fields.read("_wheelCollider", v._wheelCollider);
    fields.read("_wheelMesh", v._wheelMesh);
}

std::optional<std::string> FieldTraits<WheelRecord>::text(const WheelRecord& v) {
    auto name = [](SceneObject* o) { return alive(o) ? o->name() : std::string("null"); };
    return name(v._wheelCollider) + " -> " + name(v._wheelMesh);
}

void WheelMeshes::start() {
    // Which controller places each wheel, and as which of its wheels, found once.
    found_.assign(_vehicleWheels.size(), {});
    for (size_t i = 0; i < _vehicleWheels.size(); ++i) {
        SceneObject* wheel = _vehicleWheels[i]._wheelCollider;
        if (!alive(wheel)) continue;
        // Climbs from the wheel object itself towards the root. A controller that does not list
        // this wheel is passed over and the climb goes on; the first that does wins. A wheel third
        // in its `wheels` is stored as index 2.
        for (SceneObject* o = wheel; o && !found_[i].vehicle; o = o->parent()) {
            auto* vc = o->getComponent<VehicleController>();
            if (!vc) continue;
            auto it = std::find(vc->wheels.begin(), vc->wheels.end(), wheel);
            if (it != vc->wheels.end()) found_[i] = {vc, int(it - vc->wheels.begin())};
        }
        if (!found_[i].vehicle)
            logError(
                "{}: _vehicleWheels[{}]._wheelCollider ('{}') is no wheel of a VehicleController above it",
                describe(*this), i, wheel->path());
    }
}

void WheelMeshes::update() {
    // The second bound matters if records are added after start: those have no entry in `found_`
    // and are not followed.
    for (size_t i = 0; i < _vehicleWheels.size() && i < found_.size(); ++i) {
        SceneObject* mesh = _vehicleWheels[i]._wheelMesh;
        const Found& f = found_[i];
        if (!f.vehicle || f.vehicle->destroyed() || !alive(mesh)) continue;
        Vec3 p;
        Quat q;
        // When no pose is reported, the mesh stays where it was last put.
        if (f.vehicle->wheelPose(f.wheel, p, q)) mesh->setPositionAndRotation(p, q);
    }
}

}  // namespace nr

using nr::WheelMeshes;

NR_REGISTER(WheelMeshes, c) {
    c.field("_vehicleWheels", &WheelMeshes::_vehicleWheels);
}
