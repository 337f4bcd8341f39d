#pragma once
// A headless engine with helpers for physics scenes: one physics step per frame of 1/50 s, and a probe
// behaviour that records the trigger and collision events its object hears.

#include "EngineFixture.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr::test {

struct PhysicsProbe : Behaviour {
    int enters = 0, stays = 0, exits = 0;
    std::vector<Collision> collisions;
    std::vector<std::string> log;  // "enter Other", "exit Other" (stays left out)
    /// Made kinematic when this object's trigger is entered (the mission's frozen ambulance).
    Rigidbody* freezeOnEnter = nullptr;

    void onTriggerEnter(Collider* other) override {
        ++enters;
        log.push_back("enter " + other->object()->name());
        if (freezeOnEnter) freezeOnEnter->isKinematic = true;
    }
    void onTriggerStay(Collider*) override { ++stays; }
    void onTriggerExit(Collider* other) override {
        ++exits;
        log.push_back("exit " + other->object()->name());
    }
    void onCollisionEnter(const Collision& c) override { collisions.push_back(c); }
};

class PhysicsTest : public EngineTest {
  protected:
    static constexpr float kStep = 0.02f;

    SceneObject* make(const char* name, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject* o = scene().createObject(name, parent);
        o->setPosition(position);
        return o;
    }
    BoxCollider* box(SceneObject* o, Vec3 size, bool trigger = false) {
        auto* b = o->addComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
    Rigidbody* body(SceneObject* o, bool gravity = true) {
        auto* rb = o->addComponent<Rigidbody>();
        rb->useGravity = gravity;
        return rb;
    }
    PhysicsProbe* probe(SceneObject* o) { return o->addComponent<PhysicsProbe>(); }
    /// A static floor whose top face is at y = 0.
    SceneObject* floor(float half = 50) {
        SceneObject* f = make("Floor", {0, -0.5f, 0});
        box(f, {2 * half, 1, 2 * half});
        return f;
    }
    /// Runs n frames of one physics step each.
    void steps(int n) { frames(n, kStep); }
};

}  // namespace nr::test
