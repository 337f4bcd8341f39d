#pragma once
// A headless world for the combat behaviours: physics at one step per frame, a quiet console read back
// by the tests, and small builders for receivers, projectiles and the wreck component.

#include "../platform/ConsoleMatch.h"
#include "../platform/PhysicsFixture.h"

#include "combat/DamageManager123.h"
#include "combat/RocketColisionChecker.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Weak.h"

#include <string>

namespace nr::test {

class CombatTest : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Registry::get().resetSharedFields();
        console().setEcho(false);
        console().clearRecord();
    }
    void TearDown() override {
        PhysicsTest::TearDown();
        console().setEcho(true);
    }

    /// An object with a receiver and a 2 m box collider, tagged `tag`.
    DamageManager123* target(const char* name, const std::string& tag, Vec3 at = {}) {
        SceneObject* o = scene().createDetached(name);
        o->setTag(tag);
        o->setPosition(at);
        box(o, {2, 2, 2});
        auto* r = o->addComponent<DamageManager123>();
        scene().goLive({o});
        return r;
    }

    /// The "controls" object with a wreck component whose templates are tiny trees of one or two pieces.
    RocketColisionChecker* wrecker() {
        SceneObject* o = scene().createObject("Controls");
        o->setTag("controls");
        auto* w = o->addComponent<RocketColisionChecker>();
        w->bulletCarExplosion = templ("Boom", 0);
        w->dummyCar = templ("CarBits", 2);
        w->dummydroid = templ("DroidBits", 1);
        w->robotDummy = templ("RobotBits", 1);
        w->tankDummy = templ("TankBits", 1);
        return w;
    }

    /// A template root with `pieces` children, each a small box.
    SceneObject* templ(const std::string& name, int pieces) {
        SceneObject* root = scene().createDetached(name);
        for (int i = 0; i < pieces; ++i) {
            SceneObject* p = scene().createDetached(name + "Piece" + std::to_string(i), root);
            p->setLocalPosition({float(i), 0, 0});
            box(p, {0.5f, 0.5f, 0.5f});
        }
        scene().addTemplate(root);
        return root;
    }

    /// A console line that reads exactly `text`.
    static bool loggedLine(std::string_view text) {
        for (const ConsoleLine& l : console().lines())
            if (l.text == text) return true;
        return false;
    }

    /// Live objects named `name` (copies keep their template's name).
    int liveNamed(const std::string& name) {
        int n = 0;
        for (const auto& o : scene().allObjects())
            if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) ++n;
        return n;
    }
};

}  // namespace nr::test
