#pragma once
// Visible wheels that follow the wheel physics: each record pairs a wheel of a vehicle controller (one
// of its `wheels` objects, which the physics places) with the mesh drawn for it; every frame the mesh
// takes that wheel's world position and rotation as the physics reports them. For vehicles whose
// visible wheels are objects of their own (a model swapped on the same chassis, a bike's forks).
//
//   {"type": "WheelMeshes", "fields": {"_vehicleWheels": [{"_wheelCollider": "#wfl", "_wheelMesh":
//   "#tyreFL"}]}}

#include "platform/scene/Component.h"
#include "platform/scene/FieldTraits.h"
#include "platform/scene/Weak.h"

#include <vector>

namespace nr {

class VehicleController;

struct WheelRecord {
    SceneObject* _wheelCollider = nullptr;
    SceneObject* _wheelMesh = nullptr;
};

template <>
struct FieldTraits<WheelRecord> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(WheelRecord& v, const nlohmann::json& j, LoadContext& ctx);
    static std::optional<std::string> text(const WheelRecord& v);
    static bool setText(WheelRecord&, std::string_view) { return false; }
    static void remap(WheelRecord& v, const Remapper& r) {
        v._wheelCollider = r.object(v._wheelCollider);
        v._wheelMesh = r.object(v._wheelMesh);
    }
};

class WheelMeshes : public Behaviour {
  public:
    std::vector<WheelRecord> _vehicleWheels;

    void start() override;
    void update() override;

  private:
    struct Found {
        Weak<VehicleController> vehicle;  // found above the wheel: destroyed apart from this
        int wheel = -1;
    };
    std::vector<Found> found_;
};

}  // namespace nr
