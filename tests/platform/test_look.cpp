/*
 * Checks how look components read their fields from scene JSON and what they compute from them:
 * camera choice and projection, materials, models, fog, lights and particles. Most tests build a
 * small scene text, often with one(), make it the active scene through load(), and fetch
 * components by object name with on(). Others create objects directly and set fields in code.
 * Reports to the console are checked from a remembered line count, so earlier output cannot
 * satisfy them.
 */
#include "EngineFixture.h"

#include "platform/content/FileLoadContext.h"
#include "platform/look/Camera.h"
#include "platform/look/Light.h"
#include "platform/look/Material.h"
#include "platform/look/MeshRenderer.h"
#include "platform/look/ModelLibrary.h"
#include "platform/look/ParticleEffect.h"
#include "platform/look/RenderSettings.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace nr::test {
namespace {

using ::testing::HasSubstr;

class LookTest : public EngineTest {
  protected:
    // Returns the loader's error, or an empty string on success, so tests compare with "" when the
    // text must load. A refused text leaves the active scene as it was.
    std::string load(const std::string& text) {
        SceneLoad l = SceneFile::loadString(*engine, text, "look.json");
        if (!l) return l.error;
        engine->replaceActiveScene(std::move(l.scene));
        return {};
    }
    // The true passed to find includes inactive objects, which the camera test needs for "Cut1".
    // Gives null when the object or the component is absent, and callers dereference the result
    // directly, so the name and type must match the loaded scene.
    template <class T>
    T* on(std::string_view name) {
        SceneObject* o = scene().find(name, true);
        return o ? o->getComponent<T>() : nullptr;
    }
};

// Wraps a single component in a scene with one object named "O". The fields text is pasted in
// unquoted, so it has to be a complete JSON object.
std::string one(const std::string& type, const std::string& fields) {
    return R"({"objects": [{"name": "O", "components": [{"type": ")" + type + R"(", "fields": )" + fields +
           "}]}]}";
}

// --- cameras -------------------------------------------------------------------------------------

TEST_F(LookTest, TheActiveCameraWithTheHighestDepthDraws) {
    // Two cameras with high depths are out of the running at first: Cut1 (5) sits on an inactive
    // object and Off (9) is a disabled component. That leaves Main at 0 and Map and Map2 tied at
    // 1.
    ASSERT_EQ(load(R"({"objects": [
        {"name": "Main", "components": [{"type": "Camera", "fields": {"depth": 0}}]},
        {"name": "Cut1", "active": false, "components": [{"type": "Camera", "fields": {"depth": 5}}]},
        {"name": "Off", "components": [{"type": "Camera", "enabled": false, "fields": {"depth": 9}}]},
        {"name": "Map", "components": [{"type": "Camera", "fields": {"depth": 1, "rect": [0.7, 0.7, 0.3, 0.3]}}]},
        {"name": "Map2", "components": [{"type": "Camera", "fields": {"depth": 1}}]}]})"),
              "");
    EXPECT_EQ(Camera::drawing(scene()), on<Camera>("Map2"));  // a tie goes to the later one
    auto order = Camera::drawOrder(scene());
    // Only the three usable cameras are listed, lowest depth first, so that later ones draw over
    // earlier ones.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], on<Camera>("Main"));
    EXPECT_EQ(on<Camera>("Map")->rect, (ViewportRect{0.7f, 0.7f, 0.3f, 0.3f}));
    scene().find("Cut1", true)->setActive(true);  // a cutscene switches its camera on
    EXPECT_EQ(Camera::drawing(scene()), on<Camera>("Cut1"));
    on<Camera>("Off")->setEnabled(true);
    EXPECT_EQ(Camera::drawing(scene()), on<Camera>("Off"));
    for (const char* n : {"Main", "Cut1", "Off", "Map", "Map2"}) scene().find(n, true)->setActive(false);
    EXPECT_EQ(Camera::drawing(scene()), nullptr);
}

TEST_F(LookTest, CameraProjectsPointsOntoItsViewport) {
    SceneObject* o = scene().createObject("Cam");
    auto* cam = o->addComponent<Camera>();
    o->setPosition({0, 2, 0});
    o->setRotation(Quat::euler(0, 90, 0));  // looking along +X
    // x and y run from 0 to 1 across the viewport and z is the distance ahead. A point straight in
    // front at 10 units gives (0.5, 0.5, 10).
    Vec3 ahead = cam->worldToViewportPoint({10, 2, 0}, 16.0f / 9);
    EXPECT_NEAR(ahead.x, 0.5f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-4f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    // Half of 60 degrees is 30, so at distance 10 the top edge lies 10 * tan(30), about 5.77,
    // above the camera's height.
    Vec3 top = cam->worldToViewportPoint({10, 2 + 10 * std::tan(30 * kDeg2Rad), 0}, 1);
    EXPECT_NEAR(top.y, 1, 1e-3f);  // the top edge of a 60 degree view
    // A negative z is how a caller tells that a point lies behind the camera.
    EXPECT_LT(cam->worldToViewportPoint({-5, 2, 0}, 1).z, 0);
    // The view matrix agrees: a point ahead lands on the -Z axis of camera space.
    Vec3 v = cam->view().transformPoint({10, 2, 0});
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    EXPECT_NEAR(v.z, -10, 1e-4f);
}

// --- materials -----------------------------------------------------------------------------------

TEST_F(LookTest, MaterialsLoadEveryKeyAndTheShaderSettersReachThem) {
    ASSERT_EQ(load(one("MeshRenderer", R"({"mesh": "sphere", "materials": [{"shader": "zone",
        "color": "#33CC33", "emission": [0, 1, 0], "emissionIntensity": 2, "texture": "windows",
        "floats": {"_Activate_Target": 0}, "vectors": {"_target": [1, 2, 3]}, "colors": {"rim": "#FFFFFF"},
        "textures": {"_EmissionMap": "robot2"}, "keywords": ["_EMISSION"], "transparent": true}]})")),
              "");
    Material& m = on<MeshRenderer>("O")->material();
    EXPECT_EQ(m.shader, "zone");
    // Hex CC is 204, and 204 / 255 = 0.8.
    EXPECT_NEAR(m.color.g, 0.8f, 1e-3f);
    // The emission colour is multiplied by its intensity: green 1 * 2 = 2, with alpha left at 1.
    EXPECT_EQ(m.emission(), (Color{0, 2, 0, 1}));
    // The plain "texture" key is stored under the shader name _MainTex, beside those listed in
    // "textures".
    EXPECT_EQ(m.getTexture("_MainTex"), "windows");
    EXPECT_EQ(m.getTexture("_EmissionMap"), "robot2");
    EXPECT_TRUE(m.hasFloat("_Activate_Target"));
    // A vector given with three numbers gets 0 as its fourth.
    EXPECT_EQ(m.getVector("_target"), (Vec4{1, 2, 3, 0}));
    EXPECT_TRUE(m.isKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(m.transparent);
    m.setColor("_EmissionColor", Color::black());
    m.setFloat("_Activate_Target_3", 1);
    // The keyword is already on from the file. Enabling it again must not add a duplicate, and
    // disabling one that was not set changes nothing, so the count stays at 1.
    m.enableKeyword("_EMISSION");
    m.disableKeyword("_GLOW");
    EXPECT_EQ(m.emissionColor, Color::black());
    EXPECT_EQ(m.getFloat("_Activate_Target_3"), 1);
    // A float that was never set gives the caller's fallback, here -1.
    EXPECT_EQ(m.getFloat("_Activate_Target_2", -1), -1);
    EXPECT_EQ(m.keywords.size(), 1u);
}

// One malformed scene with a piece of the error it must produce; what only labels the case in a
// failure report.
struct BadField {
    const char* what;
    std::string scene;
    std::string message;
};

TEST_F(LookTest, BadLookFieldsRefuseTheFileNamingTheField) {
    const BadField cases[] = {
        {"material key", one("MeshRenderer", R"({"materials": [{"colour": "#FFFFFF"}]})"),
         R"(field 'materials[0]': unknown key "colour" in a material)"},
        {"material colour", one("MeshRenderer", R"({"materials": [{"color": "white"}]})"),
         "field 'materials[0].color': expected a colour"},
        {"shader vector", one("MeshRenderer", R"({"materials": [{"vectors": {"_target": [1]}}]})"),
         "field 'materials[0].vectors._target': expected a vector of 2 to 4 numbers"},
        {"keywords", one("MeshRenderer", R"({"materials": [{"keywords": "_EMISSION"}]})"),
         "expected a list of keywords"},
        {"light type", one("Light", R"({"type": "laser"})"), "field 'type': expected one of"},
        {"shadow mode", one("Light", R"({"shadows": true})"), "field 'shadows': expected one of"},
        {"viewport", one("Camera", R"({"rect": [0, 0, 1]})"), "field 'rect': expected a viewport"},
        {"fog mode", one("RenderSettings", R"({"fogMode": "thick"})"), "field 'fogMode': expected one of"},
        {"sky", one("RenderSettings", R"({"skyMaterial": {"stars": 1}})"), R"(unknown key "stars")"},
    };
    for (const BadField& c : cases) {
        SCOPED_TRACE(c.what);
        // The message is matched as a part of the error, so the loader may add context around it.
        // A scene that wrongly loads gives an empty error and fails here too.
        EXPECT_THAT(load(c.scene), HasSubstr(c.message));
    }
}

// --- models --------------------------------------------------------------------------------------

TEST_F(LookTest, ModelsComeFromContentOnceAndMissingOnesAreReported) {
    // Empties the shared cache, so the first get has to load the model whatever earlier tests
    // asked for.
    ModelLibrary::clear();
    auto stretcher = ModelLibrary::get("stretcher");
    ASSERT_NE(stretcher, nullptr);
    EXPECT_EQ(stretcher->parts.size(), 6u);
    EXPECT_EQ(stretcher->parts[0].slot, 0);
    EXPECT_EQ(stretcher->parts[2].primitive, Primitive::Cylinder);
    // Asking again gives the same pointer, not a second copy.
    EXPECT_EQ(ModelLibrary::get("stretcher"), stretcher);
    size_t from = console().lines().size();
    ASSERT_EQ(load(one("MeshRenderer", R"({"mesh": "no_such_model"})")), "");
    EXPECT_EQ(on<MeshRenderer>("O")->model(), nullptr);
    EXPECT_EQ(ModelLibrary::get("no_such_model"), nullptr);
    int n = 0;
    for (size_t i = from; i < console().lines().size(); ++i)
        n += console().lines()[i].text.find("model 'no_such_model'") != std::string::npos;
    // The missing model is requested more than once above, yet it is reported once rather than on
    // each request.
    EXPECT_EQ(n, 1);
    // A name with path steps in it gives null, just like an unknown model.
    EXPECT_EQ(ModelLibrary::get("../scenes/build"), nullptr);
}

TEST_F(LookTest, BadModelsAreRefusedNamingThePart) {
    std::string error;
    EXPECT_FALSE(Model::fromJson(nlohmann::json::parse(R"({"parts": [{"primitive": "cone"}]})"), error));
    EXPECT_THAT(error, HasSubstr("parts[0].primitive: expected one of"));
    // "box" is a valid primitive, so this part gets past the first check and is refused for its
    // slot.
    EXPECT_FALSE(
        Model::fromJson(nlohmann::json::parse(R"({"parts": [{"primitive": "box", "slot": -2}]})"), error));
    EXPECT_THAT(error, HasSubstr("slot must not be negative"));
}

TEST_F(LookTest, MaterialSlotPastTheEndLogsAndGivesTheFirst) {
    ASSERT_EQ(load(one("MeshRenderer", R"({"materials": [{"color": "#FF0000"}, {"color": "#00FF00"}]})")),
              "");
    auto* r = on<MeshRenderer>("O");
    EXPECT_EQ(r->materialAt(1).color, (Color{0, 1, 0, 1}));
    size_t from = console().lines().size();
    // Comparing addresses proves that slot 4 gives the first material itself, not an equal copy,
    // so changes made through it reach slot 0.
    EXPECT_EQ(&r->materialAt(4), &r->materialAt(0));
    EXPECT_TRUE(console().contains("MeshRenderer on 'O': field 'materials' has no index 4 (it has 2)", from));
}

// --- lighting ------------------------------------------------------------------------------------

TEST_F(LookTest, FogHidesTheFarBlocks) {
    SceneObject* o = scene().createObject("Settings");
    auto* rs = o->addComponent<RenderSettings>();
    EXPECT_EQ(RenderSettings::of(scene()), rs);
    EXPECT_EQ(rs->fogFactor(500), 1);  // no fog
    rs->fog = true;
    rs->fogMode = FogMode::Linear;
    rs->fogStartDistance = 50;
    rs->fogEndDistance = 150;
    EXPECT_EQ(rs->fogFactor(20), 1);
    // The factor is the share of the object's own colour that remains: (150 - 100) / (150 - 50) =
    // 0.5. It is held at 1 before the start distance and at 0 past the end.
    EXPECT_NEAR(rs->fogFactor(100), 0.5f, 1e-5f);
    EXPECT_EQ(rs->fogFactor(400), 0);
    rs->fogMode = FogMode::Exponential;
    rs->fogDensity = 0.02f;
    // The exponent is density times distance, 0.02 * 50 = 1. Squaring 1 changes nothing, so both
    // exponential modes agree at this distance.
    EXPECT_NEAR(rs->fogFactor(50), std::exp(-1.0f), 1e-5f);
    rs->fogMode = FogMode::ExponentialSquared;
    EXPECT_NEAR(rs->fogFactor(50), std::exp(-1.0f), 1e-5f);
    EXPECT_LT(rs->fogFactor(100), rs->fogFactor(50));
}

TEST_F(LookTest, SunIsTheReferenceOrTheBrightestDirectionalLight) {
    ASSERT_EQ(load(R"({"objects": [
        {"name": "Settings", "components": [{"type": "RenderSettings"}]},
        {"name": "Moon", "components": [{"type": "Light", "fields": {"type": "directional", "intensity": 0.3}}]},
        {"name": "Sun", "components": [{"type": "Light", "fields": {"type": "directional", "intensity": 1.2}}]},
        {"name": "Lamp", "components": [{"type": "Light", "fields": {"intensity": 5, "color": "#FFA040"}}]}]})"),
              "");
    auto* rs = on<RenderSettings>("Settings");
    // Lamp is the brightest at 5 but is not directional, so Sun wins with 1.2 over Moon's 0.3. A
    // light set in the sun field goes before this choice, even a dimmer one.
    EXPECT_EQ(rs->sunLight(), on<Light>("Sun"));
    rs->sun = on<Light>("Moon");
    EXPECT_EQ(rs->sunLight(), on<Light>("Moon"));
    EXPECT_EQ(rs->skyMaterial.shader, "sky");
    EXPECT_EQ(rs->skyMaterial.getFloat("stars"), 1);  // night by default
    // All three lights count here, whatever their type.
    EXPECT_EQ(Light::shining(scene()).size(), 3u);
    size_t from = console().lines().size();
    scene().createObject("Second")->addComponent<RenderSettings>();
    EXPECT_TRUE(console().contains(
        "RenderSettings on 'Second': the scene already has one on 'Settings'; this one is not used", from));
    // The first settings object stays in force; the second is only reported.
    EXPECT_EQ(RenderSettings::of(scene()), rs);
}

TEST_F(LookTest, PointAndSpotLightsReachAsFarAsTheirRangeAndCone) {
    SceneObject* o = scene().createObject("Lamp");
    auto* l = o->addComponent<Light>();
    l->range = 10;
    EXPECT_EQ(l->attenuationAt({0, 0, 0}), 1);
    EXPECT_GT(l->attenuationAt({5, 0, 0}), 0);
    // Light fades from 1 at the lamp to exactly 0 at its range.
    EXPECT_EQ(l->attenuationAt({10, 0, 0}), 0);
    l->type = LightType::Spot;
    l->spotAngle = 60;
    o->setRotation(Quat::euler(90, 0, 0));  // pointing down
    EXPECT_GT(l->attenuationAt({0, -5, 0}), 0);
    // This point is about 5.1 units away, well within the range of 10, but about 79 degrees off
    // the downward axis, so it is the cone that cuts it off.
    EXPECT_EQ(l->attenuationAt({5, -1, 0}), 0);  // outside the cone
    l->type = LightType::Directional;
    // Directional light has no falloff: 1000 units away it is still at full strength, despite the
    // range of 10.
    EXPECT_EQ(l->attenuationAt({1000, 0, 0}), 1);
}

// --- particles -----------------------------------------------------------------------------------

TEST_F(LookTest, ParticlesBurstEmitAtTheirRateAndDieAfterTheirLifetime) {
    ASSERT_EQ(load(one("ParticleEffect", R"({"loop": false, "duration": 0.5, "burst": 20, "emissionRate": 40,
        "lifetime": 0.4, "lifetimeRandom": 0, "startSpeed": 5, "spread": 30, "gravity": 9.8})")),
              "");
    auto* p = on<ParticleEffect>("O");
    // The burst is there as soon as the scene is live, before any time is simulated.
    EXPECT_EQ(p->particleCount(), 20);
    p->simulate(0.25f);
    EXPECT_EQ(p->particleCount(), 30);  // 20 from the burst, 10 emitted at 40 per second
    // Even a burst particle leaving 30 degrees off vertical still rises: 5 * cos(30) is about
    // 4.33, less 9.8 * 0.25 = 2.45 of gravity.
    for (auto& q : p->particles()) EXPECT_GT(q.velocity.y, 0);  // they leave upwards
    p->simulate(0.25f);  // the burst dies at 0.4 s; emission ends with the 0.5 s pass
    // The 20 left are not the burst but ten emitted in each 0.25 s pass (0.25 * 40).
    EXPECT_EQ(p->particleCount(), 20);
    EXPECT_FALSE(p->isEmitting());
    // An effect that has stopped emitting still counts as alive while particles remain; another
    // 0.5 s outlasts their 0.4 s lifetime.
    EXPECT_TRUE(p->isAlive());
    p->simulate(0.5f);
    EXPECT_FALSE(p->isAlive());
    // Effects draw on their own numbers: the game's random sequence is untouched.
    uint32_t next = engine->randomU32();
    // A new engine starts the same sequence from the beginning, so equal first numbers show that
    // the particles drew nothing from the game's engine.
    Engine fresh(EngineOptions{});
    EXPECT_EQ(fresh.randomU32(), next);
}

}  // namespace
}  // namespace nr::test
