#pragma once
// A simple particle effect for sparks, fire and explosions: particles leave the object along its up axis
// within a cone, fall with gravity, shrink and fade over their lifetime. Simulated in scaled game time
// (a paused game freezes them); the window draws them as camera-facing quads.

#include "platform/scene/Component.h"

#include <cstdint>
#include <vector>

namespace nr {

class ParticleEffect : public Component {
  public:
    struct Particle {
        Vec3 position;  // world
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
    };

    bool playOnAwake = true;
    bool loop = true;
    float duration = 1;       // seconds of emission per pass
    float emissionRate = 10;  // particles per second while emitting
    int burst = 0;            // particles at the start of each pass
    float lifetime = 1;
    float lifetimeRandom = 0.2f;  // share of the lifetime that varies
    float startSpeed = 2;
    float spread = 25;  // cone angle in degrees around the object's up axis
    float startSize = 0.2f;
    float endSize = 0.05f;
    Color startColor{1, 0.8f, 0.3f, 1};
    Color endColor{1, 0.2f, 0.05f, 0};
    float gravity = 0;  // downward acceleration
    int maxParticles = 200;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;

    /// Starts emitting from the start of a pass.
    void play();
    /// Stops emitting; particles in the air live out their lifetime.
    void stop();
    /// Removes every particle.
    void clear();
    /// Emits `count` particles at once.
    void emit(int count);
    /// Advances the simulation by `dt` seconds now (update() does this every frame).
    void simulate(float dt);

    /// New particles are being emitted.
    bool isEmitting() const { return emitting_; }
    /// Emitting, or particles still in the air.
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    Color colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;

    // Named operations for button bindings and clip events.
    void opEmit(int count) { emit(count); }

  private:
    float random01();
    void spawn();

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float elapsed_ = 0;
    float carry_ = 0;  // fraction of a particle owed by the emission rate
    uint64_t rng_ = 0;
};

}  // namespace nr
