#pragma once
// Cameras. Several may be on at once (cutscenes switch them by activating their objects); the window
// draws the running ones by depth, and the one with the highest depth is the view the player sees.

#include "platform/scene/Component.h"
#include "platform/scene/EnumField.h"

#include <optional>
#include <string>
#include <vector>

namespace nr {

class Scene;

enum class CameraClear : uint8_t { Sky, Color, Depth, Nothing };
inline constexpr std::string_view kCameraClearNames[] = {"sky", "color", "depth", "nothing"};
template <>
struct FieldTraits<CameraClear> : EnumFieldTraits<CameraClear, kCameraClearNames, 4> {};

/// Part of the screen a camera draws to, in 0..1 of the screen (origin bottom left).
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
    friend bool operator==(ViewportRect, ViewportRect) = default;
};

/// Reads [x, y, width, height], refusing bad data through ctx.
void loadViewportRect(ViewportRect& r, const nlohmann::json& j, LoadContext& ctx);

template <>
struct FieldTraits<ViewportRect> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(ViewportRect& v, const nlohmann::json& j, LoadContext& ctx) {
        loadViewportRect(v, j, ctx);
    }
    static std::optional<std::string> text(const ViewportRect& v) {
        return formatFloat(v.x) + " " + formatFloat(v.y) + " " + formatFloat(v.width) + " " +
               formatFloat(v.height);
    }
    static bool setText(ViewportRect&, std::string_view) { return false; }
};

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    CameraClear clearFlags = CameraClear::Sky;
    Color clearColor{0.02f, 0.02f, 0.06f, 1};
    ViewportRect rect;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height, orthographic only

    /// The camera the player sees: the running camera with the highest depth (the later one in scene
    /// order on a tie); nullptr when none runs.
    static Camera* drawing(const Scene& scene);
    /// Running cameras in the order the window draws them: lowest depth first, scene order on a tie.
    static std::vector<Camera*> drawOrder(const Scene& scene);

    /// Projection matrix for a screen of this aspect ratio (width / height), OpenGL clip space.
    Mat4 projection(float aspect) const;
    /// World-to-camera matrix (the camera looks along its +Z).
    Mat4 view() const;
    /// Where a world point lands on the viewport (0..1, origin bottom left); z is the distance in front
    /// of the camera (negative behind it).
    Vec3 worldToViewportPoint(Vec3 world, float aspect) const;
};

}  // namespace nr
