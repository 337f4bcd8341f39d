// The robot's weapons: the slot cycle with its pictures and the robot's weapon models, firing from the
// current form's nozzle, single shots and slots past the launchers; the rocket thrower.

#include "../platform/ConsoleMatch.h"
#include "FormsScene.h"

#include "platform/kits/WeaponLauncher.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "transform/FormRig.h"
#include "transform/Rocketbombing.h"
#include "transform/WeaponController123.h"

namespace nr::test {
namespace {

// Checks the weapon controller and the rocket thrower in the FormsTest scene. A slot number ties
// together a picture, a launcher and one of the robot's weapon models; there are four slots but
// launchers only for the first three. Held fire moves the launcher to the current form's nozzle,
// whereas LaunchWeapon shoots from where the launcher stands. Rockets do not use slots at all.
class WeaponsTest : public FormsTest {
  protected:
    WeaponController123* weapons() { return on<WeaponController123>("Controls"); }
    WeaponLauncher* gun(int i) { return on<WeaponLauncher>("Controls/Gun" + std::to_string(i)); }
    std::string picture() { return on<Image>("Canvas/Weapon")->sprite; }
    /// Which of the robot's four weapon models show.
    std::string shown() {
        // Character i stands for model W i, so "0100" means that only W1 is on.
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += player()->findChild("Robot Model/W" + std::to_string(i))->activeSelf() ? '1' : '0';
        return s;
    }
};

TEST_F(WeaponsTest, TheButtonCyclesFourSlotsWithTheirPicturesAndTheRobotsWeapon) {
    struct Step {
        int slot;
        const char* picture;
        const char* shown;
    };
    // The cycle starts at slot 0, so the first press selects 1 and the fourth wraps round to 0.
    for (Step s : {Step{1, "arrow", "0100"}, Step{2, "glow", "0010"}, Step{3, "wave", "0001"},
                   Step{0, "star", "1000"}}) {
        weapons()->changeweaponsystem();
        EXPECT_EQ(weapons()->CurrentWeapon, s.slot);
        EXPECT_EQ(picture(), s.picture);
        EXPECT_EQ(shown(), s.shown);
    }
}

TEST_F(WeaponsTest, OutOfTheRobotFormOnlyThePictureFollows) {
    ASSERT_TRUE(player()->getComponent<FormRig>()->ShowForm("car"));
    weapons()->changeweaponsystem();
    weapons()->changeweaponsystem();
    EXPECT_EQ(picture(), "glow");
    // activeSelf reads the model's own flag, whatever its hidden parent does, so "1000" shows that
    // two presses as a car left the robot's weapons untouched.
    EXPECT_EQ(shown(), "1000");
}

TEST_F(WeaponsTest, HeldFireShootsTheSelectedLauncherFromTheCurrentNozzle) {
    weapons()->onfireweapon(true);
    frames(30);  // half a second at a shot per 0.1 s
    weapons()->onfireweapon(false);
    // Another half second after the release would add about five shots if firing had not stopped,
    // which the upper limit of 6 catches.
    frames(30);
    // Shots at 0, 0.1, 0.2, 0.3 and 0.4 s make five; a sixth at 0.5 s may or may not fall into the
    // last frame.
    EXPECT_GE(gun(0)->shotsFired, 5);
    EXPECT_LE(gun(0)->shotsFired, 6);
    EXPECT_EQ(gun(1)->shotsFired, 0);
    SceneObject* nozzle = player()->findChild("rocketnozzle");
    EXPECT_LT(distance(at("Controls/Gun0")->position(), nozzle->position()), 1e-3f);

    ASSERT_TRUE(player()->getComponent<FormRig>()->ShowForm("plane"));
    // The plane has a nozzle of its own, so the launcher has to be moved again for this shot and
    // not stay where the robot's nozzle was.
    weapons()->fireweapon();
    EXPECT_LT(
        distance(at("Controls/Gun0")->position(), player()->findChild("Plane Model/Nozzle")->position()),
        1e-3f);
}

TEST_F(WeaponsTest, ASingleShotFiresThatSlotOnceWhereItsLauncherStands) {
    at("Controls/Gun1")->setPosition({50, 0, 0});
    weapons()->LaunchWeapon(1);
    EXPECT_EQ(weapons()->CurrentWeapon, 1);
    EXPECT_EQ(gun(1)->shotsFired, 1);
    EXPECT_NEAR(at("Controls/Gun1")->position().x, 50, 1e-4f);
    // No time passes between the two calls, so the launcher is still waiting out its interval.
    weapons()->LaunchWeapon();
    EXPECT_EQ(gun(1)->shotsFired, 1) << "its rate of fire holds the second shot";
}

TEST_F(WeaponsTest, ASlotPastTheLaunchersIsSelectedAndFiresNothing) {
    // Slot 3 is a regular slot without a launcher, while 7 and -1 lie outside the cycle. Each is
    // still selected as given.
    for (int slot : {3, 7, -1}) {
        console().clearRecord();
        weapons()->LaunchWeapon(slot);
        EXPECT_EQ(weapons()->CurrentWeapon, slot);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(gun(i)->shotsFired, 0) << slot;
        // Held fire on such a slot names it once, not every frame.
        weapons()->onfireweapon(true);
        frames(10);
        weapons()->onfireweapon(false);
        int lines = 0;
        for (const ConsoleLine& l : console().lines())
            lines += l.text.find("past the list") != std::string::npos;
        // The record was cleared before LaunchWeapon, so the single line covers that call and the
        // ten frames of held fire together.
        EXPECT_EQ(lines, 1) << slot;
    }
    // The last slot tried was -1, and the next press leads back into the cycle at 0.
    weapons()->changeweaponsystem();
    EXPECT_EQ(weapons()->CurrentWeapon, 0);
}

TEST_F(WeaponsTest, EveryRocketPressThrowsACopyFromTheMuzzle) {
    auto* rockets = on<Rocketbombing>("Controls");
    SceneObject* muzzle = player()->findChild("rocketnozzle");
    // Turned by 90 degrees about y, the muzzle points along +x, so a rocket that ignored the
    // rotation would show its speed of 40 on z.
    muzzle->setLocalRotation(Quat::euler(0, 90, 0));
    rockets->onfirerocket();
    rockets->onfirerocket();
    int copies = 0;
    for (SceneObject* r : scene().roots()) {
        // The thrown copies are root objects that keep the name "Rocket"; objects already
        // destroyed may still be in the list and are skipped.
        if (r->destroyed() || r->name() != "Rocket") continue;
        ++copies;
        // No frame has run since the presses, so both copies are still exactly at the muzzle.
        EXPECT_LT(distance(r->position(), muzzle->position()), 1e-3f);
        Vec3 v = r->getComponent<Rigidbody>()->velocity();
        EXPECT_NEAR(v.x, 40, 1e-2f);
        EXPECT_NEAR(v.z, 0, 1e-2f);
    }
    EXPECT_EQ(copies, 2);
}

}  // namespace
}  // namespace nr::test
