/*
 * Loads a fixed scene text into a fresh engine before each test and gives tests short ways to
 * reach its objects. SetUp clears the shared fields, parses the text, makes the result the active
 * scene and runs one frame, so a test begins with components that have already been live for a
 * frame. Lookups start from the scene's current roots each time instead of from stored pointers,
 * and therefore follow objects that are renamed or destroyed during a test.
 */
#pragma once
// A small scene of the robot's forms, loaded from text the way the free city wires them: the control object
// with the transformation controller, the weapons and the rocket; the player object with three forms
// (robot, car, plane), each with its model, shape, kit, nozzle and on-screen panel; the animated robot, one
// effect and the camera rig.

#include "../platform/EngineFixture.h"

#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"

#include <string>

namespace nr::test {

// A leading slash refers to an object by its path from a root, and # refers to an id, including
// those of the templates. The one player object carries the colliders and drives of all three
// forms; those of the car and plane start disabled. Heights fit together: the ground box is 1 high
// around y -0.5, so its top is at 0; the wheels sit at 0.34, equal to their radius, and the
// walker's capsule, 2 high around y 1, also reaches down to 0. Keep the root order, since player()
// depends on it.
inline const char* kFormsScene = R"({"objects": [
  {"name": "Ground", "components": [{"type": "BoxCollider", "fields": {"size": [400, 1, 400], "center": [0, -0.5, 0]}}]},
  {"name": "Controls", "tag": "controls", "components": [
    {"type": "Zem515RoboTransformControler", "fields": {"players": "/robot", "Animrobot": "/Animrobot",
      "transformeffects": ["/Sparks"]}},
    {"type": "WeaponController123", "fields": {"WeaponLists": ["/Controls/Gun0", "/Controls/Gun1", "/Controls/Gun2"],
      "roboweaponlist": ["/robot/Robot Model/W0", "/robot/Robot Model/W1", "/robot/Robot Model/W2",
                         "/robot/Robot Model/W3"],
      "images": ["star", "arrow", "glow", "wave"], "weaponsbuttons": "/Canvas/Weapon"}},
    {"type": "Rocketbombing", "fields": {"bullet": "#rocket", "muzzlePoint": "/robot/rocketnozzle", "speed": 40,
      "rocketsound": "whoosh", "player": "#launch"}},
    {"type": "AudioSource", "id": "launch", "fields": {"playOnAwake": false}}],
   "children": [
    {"name": "Gun0", "components": [{"type": "WeaponLauncher", "fields": {"projectile": "#bolt", "fireInterval": 0.1,
      "infiniteAmmo": true}}]},
    {"name": "Gun1", "components": [{"type": "WeaponLauncher", "fields": {"projectile": "#bolt", "fireInterval": 0.5,
      "infiniteAmmo": true}}]},
    {"name": "Gun2", "components": [{"type": "WeaponLauncher", "fields": {"projectile": "#bolt", "infiniteAmmo": true}}]}]},
  {"name": "robot", "tag": "Player", "components": [
    {"type": "CharacterController", "id": "feet", "fields": {"radius": 0.45, "height": 2, "center": [0, 1, 0]}},
    {"type": "ThirdPersonController", "id": "walk", "fields": {"viewCamera": "/Camera"}},
    {"type": "Rigidbody", "id": "body", "enabled": false, "fields": {"mass": 1000}},
    {"type": "BoxCollider", "id": "carHull", "enabled": false, "fields": {"size": [1.9, 1, 4.4], "center": [0, 0.85, 0]}},
    {"type": "BoxCollider", "id": "planeHull", "enabled": false, "fields": {"size": [3, 1.3, 6], "center": [0, 1.3, 0]}},
    {"type": "VehicleController", "id": "carDrive", "enabled": false, "fields": {"wheelRadius": 0.34,
      "centerOfMass": [0, 0.4, 0], "wheels": ["/robot/Car Model/FL", "/robot/Car Model/FR", "/robot/Car Model/RL",
                                             "/robot/Car Model/RR"]}},
    {"type": "FlightSystem", "id": "planeFly", "enabled": false, "fields": {"simpleControl": true}},
    {"type": "FormRig", "fields": {"forms": ["/robot/Robot Model", "/robot/Car Model", "/robot/Plane Model"],
      "nozzle": "/robot/rocketnozzle", "body": "#body", "walker": "#walk", "orbit": "/Camera", "follow": "/Camera"}}],
   "children": [
    {"name": "rocketnozzle"},
    {"name": "Robot Model", "components": [{"type": "RoboForm", "fields": {"form": "robot", "hull": "#feet",
      "mass": 90, "nozzle": "/robot/Robot Model/Nozzle", "controls": ["/Canvas/On Foot"]}}],
     "children": [{"name": "Nozzle", "position": [0.5, 1.3, 1]}, {"name": "W0"}, {"name": "W1", "active": false},
                  {"name": "W2", "active": false}, {"name": "W3", "active": false}]},
    {"name": "Car Model", "active": false, "components": [{"type": "RoboForm", "fields": {"form": "car",
      "hull": "#carHull", "vehicle": "#carDrive", "mass": 1300, "nozzle": "/robot/Car Model/Nozzle",
      "controls": ["/Canvas/Driving"], "cameraDistance": 9, "cameraHeight": 2.5}}],
     "children": [{"name": "Nozzle", "position": [0, 1.2, 2.6], "rotation": [0, 10, 0]},
                  {"name": "FL", "position": [-0.86, 0.34, 1.4]}, {"name": "FR", "position": [0.86, 0.34, 1.4]},
                  {"name": "RL", "position": [-0.86, 0.34, -1.4]}, {"name": "RR", "position": [0.86, 0.34, -1.4]}]},
    {"name": "Plane Model", "active": false, "components": [{"type": "RoboForm", "fields": {"form": "plane",
      "hull": "#planeHull", "flight": "#planeFly", "mass": 1200, "nozzle": "/robot/Plane Model/Nozzle",
      "controls": ["/Canvas/Flying"], "cameraDistance": 16, "cruiseSpeed": 30, "throttleSpeed": 20}}],
     "children": [{"name": "Nozzle", "position": [0, 1.3, 4]}]}]},
  {"name": "Animrobot", "active": false},
  {"name": "Sparks", "active": false},
  {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "OrbitCamera"},
    {"type": "FollowCamera", "enabled": false}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "On Foot"}, {"name": "Driving", "active": false}, {"name": "Flying", "active": false},
    {"name": "Weapon", "components": [{"type": "Image", "fields": {"sprite": "star"}}]}]}],
 "templates": [{"name": "Bolt", "id": "bolt", "components": [{"type": "MissileMover", "fields": {"lifeTime": 1}}]},
               {"name": "Rocket", "id": "rocket", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
                 {"type": "SphereCollider", "fields": {"radius": 0.2}}]}]})";

class FormsTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        // Runs before the load, so that static values left by an earlier test are gone when the
        // new components start.
        Registry::get().resetSharedFields();
        SceneLoad l = SceneFile::loadString(*engine, kFormsScene, "forms.json");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a scene that did not load.
        ASSERT_TRUE(l) << l.error;
        engine->replaceActiveScene(std::move(l.scene));
        // Gives the components their first frame, so tests see the state after start-up and not
        // the raw values from the text.
        frames(1);
    }

    /// The object at a slash path from a root ("robot/Car Model").
    SceneObject* at(std::string_view path) {
        // For "robot/Car Model" the slash is at 5: "robot" picks the root and "Car Model" goes to
        // findChild. Unlike paths in the scene text, these have no leading slash; with one, the
        // root name would be empty and the result null.
        size_t slash = path.find('/');
        SceneObject* root = nullptr;
        // Destroyed roots can still be in the list and are passed over. The loop does not stop at
        // a match, so of several live roots with the same name the last one wins.
        for (SceneObject* r : scene().roots())
            if (!r->destroyed() && r->name() == path.substr(0, slash)) root = r;
        // Without a slash npos makes substr take the whole path as the root's name, and the root
        // itself is the answer. An unknown root gives null.
        if (!root || slash == std::string_view::npos) return root;
        return root->findChild(path.substr(slash + 1));
    }
    // Returns null both when the path leads nowhere and when the object lacks the component, so a
    // caller cannot tell the two apart.
    template <class T>
    T* on(std::string_view path) {
        SceneObject* o = at(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    /// The player object, whatever its name (the form) is now.
    SceneObject* player() { return scene().roots()[2]; }
};

}  // namespace nr::test
