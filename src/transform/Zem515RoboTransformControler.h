#pragma once
// The robot's transformation controller, on the player's control object (tagged "controls"). One object,
// `players`, stands for the player; its name is the current form. A request hides it and plays one of two
// sequences at the spot: from the robot, the animated robot and then the effects 8 m up, 2.5 s in all;
// between two other forms, the form held still and then the effects 2 m up, 3.5 s in all. At the end the
// object is put back at the saved spot and heading, lifted for the aircraft. The on-screen form buttons
// call the requests with the target form's name; the weapon launchers report every shot here.
//
// The player object's FormRig (when it has one) shows and drives the form the controller puts back:
// the controller tells it the form just before the object is shown again.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"

#include <string>
#include <string_view>
#include <vector>

namespace nr {

class AudioSource;
class Text;

class Zem515RoboTransformControler : public Behaviour {
  public:
    /// The player object: the current form from the first frame on.
    SceneObject* players = nullptr;
    /// Shown in the current form's place while it leaves the robot form; inactive otherwise.
    SceneObject* Animrobot = nullptr;
    /// Shown during a transformation, all at one point.
    std::vector<SceneObject*> transformeffects;
    // What the named calls without a rule of their own act on (each optional).
    /// Plays the transformation's servo sound ("playtransformsound").
    AudioSource* transformsound = nullptr;
    /// The notice that aircraft need their own buttons ("off_heliplanetext" hides it).
    SceneObject* heliplanetext = nullptr;
    /// Shows how many traffic cars are wrecked ("updatecarhittext").
    Text* carhittext = nullptr;

    /// Shared counters, kept across scene loads: every shot reported by the fire button and the
    /// launchers, and every traffic car found wrecked.
    inline static int firecount = 0;
    inline static int carhitcount = 0;

    /// The seven forms, by the exact names of the player object and of the requests.
    static bool isForm(std::string_view name);
    /// A vehicle or aircraft form (every form but the robot).
    static bool isObjectForm(std::string_view name);
    /// Added to the saved height when the form is put back: 24 for "helicopter", 34 for "plane", 2 for
    /// "robot" after an object-to-object sequence, else 0.
    static float heightOffset(std::string_view form);

    static constexpr float kRobotLead = 1;   // robot-to-object: effects one frame and 1 s after the request
    static constexpr float kObjectLead = 2;  // object-to-object: effects 2 s after the request
    static constexpr float kEffectsTime = 1.5f;
    static constexpr float kRobotEffectsRise = 8;
    static constexpr float kObjectEffectsRise = 2;
    static constexpr float kSoundDelay = 2;
    static constexpr float kNoticeTime = 2;
    static constexpr float kHitCountDelay = 6;

    void start() override;

    /// The current form.
    SceneObject* getcurrent_objplayer() const { return current_obj; }
    /// A form button: transforms into `setobj` (never into an aircraft, which have their own calls).
    void start_transformationto_Obj(std::string setobj);
    /// First half of leaving the robot form: hides it and shows the animated robot.
    void transform_robotoobj(std::string setobj);
    /// First half of a change between two forms: holds the current one still in place.
    void transform_objto_obj(std::string setobj);
    /// Second halves, started by name with the target form.
    Routine starttransformation(std::string setobj);
    Routine starttransformation2(std::string setobj);
    /// The robot's fire animation; launchers' shots.
    void onfire();
    void onfirewithweaponsystem();
    void onflymode(bool flybool);
    void start_transformto_Robo() {}

    void playtransformsound();
    void off_heliplanetext();
    void updatecarhittext();

  private:
    /// The request's checks shared by the three entry points; false after one console line.
    bool acceptable(std::string_view setobj, std::string_view step);
    void saveSpot();
    void showEffects(float rise);
    void hideEffects();
    /// Asks the player object's rig to take the form, just before it is shown again.
    void shapeAs(const std::string& form);
    void enableDriving();
    void setKinematic(bool kinematic);

    Weak<SceneObject> current_obj;  // one of the referenced forms, which the level may destroy
    Vec3 resetpositon;
    Vec3 resetrotation;
    int wreckedSeen_ = 0;  // wrecked traffic cars of this scene already counted in carhitcount
};

}  // namespace nr
