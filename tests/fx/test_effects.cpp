// Effects and ambience: the day and night switch, the power effects on their character, the shader
// targets, the colours and textures of the chosen bike and robot, the frame-time display, turning and
// following objects, and the objects that survive scene loads.

#include "../platform/EngineFixture.h"

#include "frontend/Bike_Selection.h"
#include "frontend/Robot_Selected.h"
#include "fx/AssignColors.h"
#include "fx/AssignMaterial.h"
#include "fx/FPSDisplay.h"
#include "fx/Mavo_EffectEvent1.h"
#include "fx/ParticleRotation.h"
#include "fx/Rotate.h"
#include "fx/Rotator.h"
#include "fx/SC_EffectControl.h"
#include "fx/ScaleBtnEffect.h"
#include "fx/WheelMeshes.h"
#include "fx/dontdestroy.h"
#include "fx/effect_controller.h"
#include "fx/mousedrag.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/look/Light.h"
#include "platform/look/MeshRenderer.h"
#include "platform/look/RenderSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Weak.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UIRect.h"

#include <cmath>

namespace nr::test {
namespace {

// Builds small scenes by hand, runs a few frames and reads the result from the components,
// materials, drawn GUI items or console. Objects whose components need their fields filled before
// they start are made with createDetached and handed to goLive together; the others are created
// live. Choices reach the components from outside the scene, through static fields such as
// Bike_Selection::b_no or through the settings store, and so have to be set before goLive.
// Expected angles and times rest on the fixture's frame of 1/60 second.
class EffectsTest : public QuietEngineTest {
  protected:
    // The shared fields are reset once the engine stands, so that a bike or robot chosen by an
    // earlier test does not carry over into the next.
    void SetUp() override {
        QuietEngineTest::SetUp();
        Registry::get().resetSharedFields();
    }
    SettingsStore& settings() { return engine->settings(); }
};

// --- day and night -------------------------------------------------------------------------------------

TEST_F(EffectsTest, TheDayNightSwitchTwiceComesBackToTheFirstPresssLightingAndTogglesTheSky) {
    SceneObject* world = scene().createObject("World");
    RenderSettings* rs = world->addComponent<RenderSettings>();
    // The controller takes its sun from the Sun field set below, so the object's name plays no
    // part.
    Light* sun = scene().createObject("Moon")->addComponent<Light>();
    sun->type = LightType::Directional;
    Light* lamp = scene().createObject("Lamp")->addComponent<Light>();
    auto* fx = scene().createObject("Effects")->addComponent<effect_controller>();
    fx->Sun = sun;
    fx->NightLights = {lamp};
    // The start values differ from the ones night uses (intensity 1, no shadows, reflection 0.2),
    // so a press that left something unchanged would show.
    fx->startSunIntensity = 1.3f;
    fx->startSunRotation = {50, -30, 0};
    fx->startLightShadows = LightShadows::Soft;
    fx->startAmbientLight = {0.6f, 0.6f, 0.7f, 1};
    fx->startAmbientIntencity = 1.1f;
    fx->startReflectionIntencity = 0.9f;
    fx->materialsky = {RenderSettings::daySky(), RenderSettings::nightSky()};

    // A snapshot by value: the third press is compared with what the first one left, after the
    // second has overwritten the live components.
    struct Look {
        float sun, ambientIntensity, reflection;
        LightShadows sunShadows, lampShadows;
        Color ambient;
        Material sky;
        Vec3 sunForward;
    };
    auto look = [&] {
        return Look{sun->intensity, rs->ambientIntensity, rs->reflectionIntensity, sun->shadows,
                    lamp->shadows,  rs->ambientColor,     rs->skyMaterial,         sun->object()->forward()};
    };
    // The first press gives the day look, built from the start values set above.
    fx->day_night();
    const Look day = look();
    EXPECT_FLOAT_EQ(day.sun, 1.3f);
    EXPECT_EQ(day.sunShadows, LightShadows::Soft);
    EXPECT_EQ(day.lampShadows, LightShadows::None);
    EXPECT_EQ(day.ambient, (Color{0.6f, 0.6f, 0.7f, 1}));
    EXPECT_FLOAT_EQ(day.reflection, 0.9f);
    EXPECT_EQ(day.sky, RenderSettings::daySky());
    // The flag reads false right after the press that showed day, so it cannot be taken as the
    // name of the current look.
    EXPECT_FALSE(fx->isDay);

    // Night uses fixed values instead of the start fields. The shadows change sides: the sun drops
    // them and the lamp casts soft ones.
    fx->day_night();
    EXPECT_FLOAT_EQ(sun->intensity, 1);
    EXPECT_EQ(sun->shadows, LightShadows::None);
    EXPECT_EQ(lamp->shadows, LightShadows::Soft);
    EXPECT_EQ(rs->ambientColor, (Color{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_FLOAT_EQ(rs->ambientIntensity, 1);
    EXPECT_FLOAT_EQ(rs->reflectionIntensity, 0.2f);
    EXPECT_EQ(rs->skyMaterial, RenderSettings::nightSky());
    // Directions are compared rather than Euler angles, since different triples can describe the
    // same turn.
    EXPECT_LT(distance(sun->object()->forward(), Quat::euler({350, 30, 90}) * Vec3::forward()), 1e-4f);

    // The third press must equal the first in every recorded value, which shows that the night
    // look has not altered the start values.
    fx->day_night();
    const Look again = look();
    EXPECT_FLOAT_EQ(again.sun, day.sun);
    EXPECT_EQ(again.sunShadows, day.sunShadows);
    EXPECT_EQ(again.lampShadows, day.lampShadows);
    EXPECT_EQ(again.ambient, day.ambient);
    EXPECT_FLOAT_EQ(again.ambientIntensity, day.ambientIntensity);
    EXPECT_FLOAT_EQ(again.reflection, day.reflection);
    EXPECT_EQ(again.sky, day.sky);
    EXPECT_LT(distance(again.sunForward, day.sunForward), 1e-4f);
}

// --- power effects -------------------------------------------------------------------------------------

class PowerEffects : public EffectsTest {
  protected:
    // Wires up the character, its effects and the chooser while all are detached, then sets them
    // live in one step. A test that needs a stored choice has to write it before calling this,
    // because the receiver already acts on it when it is enabled.
    void build() {
        character = scene().createDetached("Character");
        animator = character->addComponent<Animator>();
        AnimatorController& c = animator->controller;
        for (const char* s : {"Idle", "Power0", "Power1"}) c.states.push_back({.name = s});
        c.defaultState = "Idle";
        receiver = character->addComponent<Mavo_EffectEvent1>();
        for (int i = 0; i < 2; ++i) {
            receiver->Effect.push_back(scene().createDetached("Effect " + std::to_string(i)));
            receiver->CharacterEffect.push_back(scene().createDetached("Glow " + std::to_string(i)));
        }
        // The attach points are children of the character at different heights, 0.1 and 1.2, so a
        // check can tell which point an effect follows.
        receiver->AttachPoint = scene().createDetached("Feet", character);
        receiver->AttachPoint->setLocalPosition({0, 0.1f, 0});
        receiver->CharacterAttachPoint = scene().createDetached("Chest", character);
        receiver->CharacterAttachPoint->setLocalPosition({0, 1.2f, 0});
        receiver->AdditionalEffect = scene().createDetached("Sparks");
        chooser = scene().createDetached("Chooser")->addComponent<effect_controller>();
        chooser->MainPlayer = animator;
        chooser->Anim_Name = {"Power0", "Power1"};
        // Feet and Chest are missing from this list because they go live with their parent; the
        // effects have no parent and must be named.
        std::vector<SceneObject*> roots{character, chooser->object(), receiver->AdditionalEffect};
        for (SceneObject* e : receiver->Effect) roots.push_back(e);
        for (SceneObject* e : receiver->CharacterEffect) roots.push_back(e);
        scene().goLive(roots);
        frames(1);
    }
    SceneObject* character = nullptr;
    Animator* animator = nullptr;
    Mavo_EffectEvent1* receiver = nullptr;
    effect_controller* chooser = nullptr;
};

// Nothing is stored under "effectno" here, so the choice falls to 0: enabling hides element 0 of
// both lists and the additional effect, and the Activate calls bring back the first two.
TEST_F(PowerEffects, EnablingHidesTheChosenEffectsAndWithNoChoiceEffectZeroIsTheOne) {
    build();
    EXPECT_FALSE(receiver->Effect[0]->activeSelf());
    EXPECT_TRUE(receiver->Effect[1]->activeSelf()) << "only the chosen element is hidden";
    EXPECT_FALSE(receiver->CharacterEffect[0]->activeSelf());
    EXPECT_FALSE(receiver->AdditionalEffect->activeSelf());
    receiver->ActivateEffect();
    receiver->ActivateCharacterEffect();
    EXPECT_TRUE(receiver->Effect[0]->activeSelf());
    EXPECT_TRUE(receiver->CharacterEffect[0]->activeSelf());
}

// Follows one choice from the button to the receiver: Effect_Play(1) starts the state and stores
// 1, and ActivateEffect then shows element 1. The two components share the stored number.
TEST_F(PowerEffects, AnEffectButtonPlaysItsStateStoresTheChoiceAndTheEffectFollowsItsPoint) {
    build();
    chooser->Effect_Play(1);
    EXPECT_EQ(animator->currentState(), "Power1");
    EXPECT_EQ(settings().getInt("effectno"), 1);
    // Enabling hid element 0 alone, so element 1 is still on. Without switching it off, the check
    // after ActivateEffect would pass by itself.
    receiver->Effect[1]->setActive(false);
    receiver->ActivateEffect();
    receiver->ActivateAdditionalEffect();
    EXPECT_TRUE(receiver->Effect[1]->activeSelf());
    EXPECT_TRUE(receiver->AdditionalEffect->activeSelf());
    character->setPosition({4, 0, -2});
    frames(1);
    // The character's new place plus the offset of the feet: (4, 0, -2) + (0, 0.1, 0). The glow
    // below takes the chest's 1.2 instead.
    EXPECT_LT(distance(receiver->Effect[1]->position(), Vec3{4, 0.1f, -2}), 1e-4f);
    EXPECT_LT(distance(receiver->CharacterEffect[1]->position(), Vec3{4, 1.2f, -2}), 1e-4f);

    chooser->Effect_Play(7);  // no such effect: nothing plays and the choice stays
    EXPECT_EQ(animator->currentState(), "Power1");
    EXPECT_EQ(settings().getInt("effectno"), 1);
}

TEST_F(PowerEffects, AStoredEffectPastTheListsShowsTheLastOneWithAWarning) {
    // Stored before build, so that the receiver meets the bad number from its start. With two
    // elements, 9 is brought down to the last index, 1.
    settings().setInt("effectno", 9);
    build();
    receiver->ActivateEffect();
    EXPECT_TRUE(receiver->Effect[1]->activeSelf());
    EXPECT_TRUE(console().contains(
        "Mavo_EffectEvent1 on 'Character': \"effectno\" 9 is outside Effect (2 elements); using 1"));
}

// --- shader targets ----------------------------------------------------------------------------------

TEST_F(EffectsTest, OnlyTheTargetsThatAreSetReachTheShader) {
    SceneObject* o = scene().createObject("Force Field");
    MeshRenderer* r = o->addComponent<MeshRenderer>();
    // The component writes to the renderer's material, so one has to exist before the first frame.
    r->materials.resize(1);
    auto* c = o->addComponent<SC_EffectControl>();
    SceneObject* t = scene().createObject("Robot");
    t->setPosition({1, 2, 3});
    c->Target3 = t;
    frames(2);
    // The test does not set rend; the component finds the renderer on its own object.
    EXPECT_EQ(c->rend, r);
    const Material& m = r->material();
    EXPECT_FLOAT_EQ(m.getFloat("_Activate_Target_3"), 1);
    // The position goes to the shader as four numbers with 0 in the last.
    EXPECT_EQ(m.getVector("_target3"), (Vec4{1, 2, 3, 0}));
    EXPECT_EQ(c->TargetPosition3, (Vec3{1, 2, 3}));
    // An unset target must leave no entry at all in the material, which is stricter than an entry
    // of 0.
    for (const char* f : {"_Activate_Target", "_Activate_Target_2", "_Activate_Target_4"})
        EXPECT_FALSE(m.hasFloat(f));
    for (const char* v : {"_target", "_target2", "_target4"}) EXPECT_FALSE(m.hasVector(v));
}

// --- the chosen bike and robot -------------------------------------------------------------------------

struct DressCase {
    int chosen;
    int shown;  // the element used after bringing the index into the list
};

// Runs each table row through both tests below. The shown column is counted for the list of three
// colours; the robot test has four textures and works out its own index.
class ChosenColours : public EffectsTest, public ::testing::WithParamInterface<DressCase> {};

TEST_P(ChosenColours, TheBikeTakesTheColourOfTheChosenBike) {
    Bike_Selection::b_no = GetParam().chosen;
    SceneObject* o = scene().createDetached("Bike Body");
    MeshRenderer* r = o->addComponent<MeshRenderer>();
    r->materials.resize(2);
    auto* a = o->addComponent<AssignColors>();
    // With the second of two materials chosen, the first can prove that the colour goes to
    // matIndex and nowhere else.
    a->matIndex = 1;
    a->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    scene().goLive({o});
    frames(1);
    EXPECT_EQ(r->materialAt(1).color, a->colors[size_t(GetParam().shown)]);
    EXPECT_EQ(r->materialAt(0).color, Color::white());
    // mat points at the renderer's own material and is no copy of it, so a change through it shows
    // on the bike.
    EXPECT_EQ(a->mat, &r->materialAt(1));
}

TEST_P(ChosenColours, TheRobotWearsTheTextureOfTheChosenRobot) {
    Robot_Selected::c_no = GetParam().chosen;
    SceneObject* o = scene().createDetached("Robot Body");
    MeshRenderer* r = o->addComponent<MeshRenderer>();
    r->materials.resize(1);
    // Starts from a colour that is not black, so that black at the end can be told from a colour
    // left alone.
    r->material().color = {0.2f, 0.4f, 0.9f, 1};
    auto* a = o->addComponent<AssignMaterial>();
    a->materials = {"metal", "stripes", "checker", "neon"};
    scene().goLive({o});
    frames(1);
    const Material& m = r->material();
    // Clamped to this list of four: a choice of 3 reaches "neon" here, though the table's shown
    // says 2 for the colours.
    const int shown = std::clamp(GetParam().chosen, 0, 3);
    EXPECT_TRUE(m.isKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m.getTexture("_MainTex"), a->materials[size_t(shown)]);
    EXPECT_EQ(m.getTexture("_EmissionMap"), a->materials[size_t(shown)]);
    // The last texture alone turns the base colour black; for the other rows, -4 included, it must
    // not be black.
    EXPECT_EQ(m.color == Color::black(), GetParam().chosen == 3);
}

// The rows cover each colour, one step past the end (3 gives 2) and a negative choice (-4 gives
// 0).
INSTANTIATE_TEST_SUITE_P(Table, ChosenColours,
                         ::testing::Values(DressCase{0, 0}, DressCase{1, 1}, DressCase{2, 2}, DressCase{3, 2},
                                           DressCase{-4, 0}));

// --- the frame-time display ----------------------------------------------------------------------------

TEST_F(EffectsTest, TheFrameTimeDisplaySettlesOnTheFrameTimeAndShowsOnlyOnceItsKeyIsPressed) {
    auto* fps = scene().createObject("Frame Time")->addComponent<FPSDisplay>();
    // The shown time is smoothed, so it needs many frames to settle near 1/60 second; 1000 / 60
    // then rounds to 16.7 ms.
    frames(120);
    EXPECT_NEAR(fps->deltaTime, 1.0f / 60, 1e-4f);
    EXPECT_EQ(fps->caption(), "16.7 ms (60 fps)");
    // The caption is worked out even while the display is hidden, so its text alone does not prove
    // that it was drawn.
    EXPECT_FALSE(engine->gui().drewText("16.7 ms (60 fps)"));
    engine->input().tapKey("F3");
    frames(2);
    // An ASSERT, because the next line takes the last drawn item and needs the list to hold one.
    ASSERT_TRUE(engine->gui().drewText("16.7 ms (60 fps)"));
    const GuiItem& label = engine->gui().lastFrame().back();
    EXPECT_EQ(label.fontSize, 108);
    EXPECT_EQ(label.color, (Color{0, 0, 0.5f, 1}));
    EXPECT_EQ(label.rect.h, 21);
    // The key toggles: a second press hides the display again.
    engine->input().tapKey("F3");
    frames(2);
    EXPECT_FALSE(engine->gui().drewText("16.7 ms (60 fps)"));
}

// --- turning objects -----------------------------------------------------------------------------------

TEST_F(EffectsTest, DecorationsTurnAtTheirSpeeds) {
    SceneObject* spinner = scene().createObject("Spinner");
    spinner->addComponent<Rotate>();
    SceneObject* wheel = scene().createObject("Wheel");
    auto* rotor = wheel->addComponent<Rotator>();
    rotor->speed = 45;
    SceneObject* halo = scene().createObject("Halo");
    // A start angle other than 0 shows that the turn is added to the object's own angle.
    halo->setEulerAngles({0, 0, 10});
    auto* pr = halo->addComponent<ParticleRotation>();
    pr->RotateZ = true;
    frames(31);  // the first takes the starting angles and turns once
    const float t = 31.0f / 60;
    // After 31 frames t is about 0.517 s, so the spinner has turned about 51.7 degrees at its
    // default speed, and the wheel 45 * t, about 23.3 degrees, around x.
    EXPECT_NEAR(spinner->eulerAngles().y, 100 * t, 0.01f);
    EXPECT_NEAR(angleBetween(wheel->rotation(), Quat::axisAngle({1, 0, 0}, 45 * t)), 0, 0.05f);
    // 10 degrees at the start plus 10 per second gives about 15.2. The x axis was not switched on
    // and keeps its 0.
    EXPECT_NEAR(pr->OriAngleZ, 10 + 10 * t, 0.01f);
    EXPECT_FALSE(pr->RotateX || pr->OriAngleX != 0);
}

TEST_F(EffectsTest, DraggingTheTurntableTurnsItAboutTheVerticalOnlyWhileItIsDragged) {
    SceneObject* table = scene().createObject("Turntable");
    auto* drag = table->addComponent<mousedrag>();
    drag->rotationSpeed = 3;
    SceneObject* other = scene().createObject("Elsewhere");
    // A drag on another object comes first, to show that movement of the pointer alone does not
    // turn the table.
    engine->input().drag(other, 10, 0);
    frames(1);
    EXPECT_EQ(table->rotation(), Quat::identity());
    engine->input().drag(table, 10, 0);
    frames(1);
    // 10 units of drag at speed 3 make 30 degrees, around the downward axis. The up vector below
    // must stay vertical, so no tilt has crept in.
    EXPECT_NEAR(angleBetween(table->rotation(), Quat::axisAngle({0, -1, 0}, 30)), 0, 0.01f);
    EXPECT_NEAR(table->up().y, 1, 1e-5f);
}

TEST_F(EffectsTest, ThePulsingButtonBreathesOnScreenAboutItsPivot) {
    SceneObject* b = scene().createDetached("Spin Button");
    auto* r = b->addComponent<UIRect>();
    r->sizeDelta = {200, 100};
    // The target scale is set while the button is detached, so the component starts with it in
    // place.
    b->addComponent<ScaleBtnEffect>()->targetScale = {1.2f, 1.2f, 1};
    scene().goLive({b});
    const GuiRect parent{0, 0, 1000, 1000};
    // Taken before any frame runs, as the unscaled rectangle whose centre every later one must
    // share.
    const GuiRect rest = r->rectIn(parent);
    float widest = 0;
    for (int i = 0; i < 90; ++i) {  // a second and a half: out, back, out again
        frames(1);
        GuiRect now = r->rectIn(parent);
        widest = std::max(widest, now.w);
        EXPECT_NEAR(now.x + now.w / 2, rest.x + rest.w / 2, 1e-3f);
        EXPECT_NEAR(now.y + now.h / 2, rest.y + rest.h / 2, 1e-3f);
    }
    // The full width is 200 * 1.2 = 240. The limit of 235 leaves room for frames that fall a
    // little beside the peak.
    EXPECT_GT(widest, 235);
    EXPECT_LT(b->localScale().x, 1.3f);
}

// --- objects that outlive their scene ----------------------------------------------------------------

TEST_F(EffectsTest, ASceneLoadedAgainBringsItsKeptObjectAndTheNewerCopyTakesThePlace) {
    // Held weakly because the object is expected to be destroyed during the test; a plain pointer
    // could not be asked afterwards whether it is gone.
    Weak<SceneObject> first = scene().createObject("Sound Manager");
    first->addComponent<dontdestroy>();
    frames(2);
    ASSERT_TRUE(first->persistent());
    // A second object of the same name plays the part of the copy that a scene brings when it is
    // loaded again.
    SceneObject* second = scene().createObject("Sound Manager");
    second->addComponent<dontdestroy>();
    frames(2);
    EXPECT_TRUE(!first || first->destroyed()) << "destroyed, and freed the frame after";
    EXPECT_TRUE(second->persistent());
    int kept = 0;
    // A destroyed root can still be in the list until it is freed, so it is left out of the count.
    for (SceneObject* r : engine->persistentScene().roots())
        kept += !r->destroyed() && r->name() == "Sound Manager";
    EXPECT_EQ(kept, 1);
}

// --- wheels ------------------------------------------------------------------------------------------

TEST_F(EffectsTest, WheelMeshesTakeThePoseOfTheirPhysicsWheels) {
    SceneObject* road = scene().createObject("Road");
    // The box is 1 thick, so its centre at -0.5 puts the road's surface at height 0.
    road->setPosition({0, -0.5f, 0});
    road->addComponent<BoxCollider>()->size = Vec3{200, 1, 200};
    SceneObject* car = scene().createDetached("Car");
    car->setPosition({0, 1, 0});
    car->addComponent<BoxCollider>()->size = Vec3{2, 1, 4};
    car->addComponent<Rigidbody>()->mass = 1500;
    auto* vc = car->addComponent<VehicleController>();
    // The order fixes the wheel numbers: index 1 is the one at x = 0.9, z = 1.4, which the tyre is
    // paired with below.
    for (Vec3 p : {Vec3{-0.9f, -0.4f, 1.4f}, Vec3{0.9f, -0.4f, 1.4f}, Vec3{-0.9f, -0.4f, -1.4f},
                   Vec3{0.9f, -0.4f, -1.4f}}) {
        SceneObject* w = scene().createDetached("Wheel", car);
        w->setLocalPosition(p);
        vc->wheels.push_back(w);
    }
    SceneObject* tyre = scene().createDetached("Tyre");
    SceneObject* stray = scene().createDetached("Stray");
    auto* meshes = car->addComponent<WheelMeshes>();
    // The first entry is a proper pair. The second names an object that is not among the
    // controller's wheels and must lead to the warning checked at the end.
    meshes->_vehicleWheels = {{vc->wheels[1], tyre}, {stray, nullptr}};
    scene().goLive({car, tyre, stray});
    // Throttle and steering are held for 0.6 seconds so that the wheel has moved and turned; a
    // tyre left at its starting pose would then not match.
    vc->driverControl = true;
    engine->input().hold("Vertical", 1);
    engine->input().hold("Horizontal", 1);
    runFor(0.6);
    Vec3 p;
    Quat q;
    // wheelPose fills p and q and reports whether it could, so the comparisons below make sense
    // only after it has succeeded.
    ASSERT_TRUE(vc->wheelPose(1, p, q));
    EXPECT_LT(distance(tyre->position(), p), 1e-3f);
    EXPECT_NEAR(angleBetween(tyre->rotation(), q), 0, 0.5f);
    // The number in the warning is the position in _vehicleWheels, counted from 0, and the text
    // names the stray object.
    EXPECT_TRUE(
        console().contains("WheelMeshes on 'Car': _vehicleWheels[1]._wheelCollider ('Stray') is no wheel of "
                           "a VehicleController above it"));
}

}  // namespace
}  // namespace nr::test
