/*
 * Emits, moves and expires particles for one object. update() passes the frame time to simulate(),
 * which ages the living particles first and then emits new ones through emit() and spawn(). play()
 * restarts the pass that simulate() counts in `elapsed_`, and stop() only ends emission, so
 * particles already out keep moving.
 */
#include "platform/look/ParticleEffect.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"

#include <algorithm>
#include <cmath>

namespace nr {

void ParticleEffect::awake() {
    // Its own generator, seeded from the object: effects must not shift the game's random numbers.
    rng_ = 0x2545F4914F6CDD1Dull ^ (object()->sequence() * 0x9E3779B97F4A7C15ull);
}

void ParticleEffect::onEnable() {
    // This runs at each enable, so switching the object off and on restarts the effect with a new
    // burst.
    if (playOnAwake) play();
}

void ParticleEffect::onDisable() {
    emitting_ = false;
    clear();
}

void ParticleEffect::onDestroy() {
    // The component itself is freed a frame later; its particle store goes now.
    std::vector<Particle>().swap(particles_);
}

void ParticleEffect::update() {
    simulate(Engine::current().time().deltaTime());
}

float ParticleEffect::random01() {
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // The shift leaves the top 24 bits, which a float holds exactly, so the result is at least 0
    // and below 1.
    return float((rng_ * 0x2545F4914F6CDD1Dull) >> 40) / float(1u << 24);
}

void ParticleEffect::play() {
    emitting_ = true;
    elapsed_ = 0;
    carry_ = 0;
    emit(burst);
}

void ParticleEffect::stop() {
    emitting_ = false;
}

void ParticleEffect::clear() {
    particles_.clear();
}

void ParticleEffect::spawn() {
    // When the store is full the new particle is dropped; older ones are not replaced.
    if (int(particles_.size()) >= maxParticles) return;
    // A direction inside the cone around the up axis, spread evenly over the cap of the sphere.
    float half = std::clamp(spread, 0.0f, 180.0f) * 0.5f * kDeg2Rad;
    // Picking the cosine evenly, not the angle, avoids crowding at the axis. A spread of 0 gives
    // 1, straight up; 180 gives cosines from 1 down to 0, a half sphere.
    float cosT = 1 - random01() * (1 - std::cos(half));
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float phi = random01() * 2 * kPi;
    Vec3 local{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
    Particle p;
    p.position = object()->position();
    p.velocity = object()->rotation() * local * startSpeed;
    // With lifetime 1 and lifetimeRandom 0.2 this lies between 0.8 and 1. The floor keeps the
    // division by lifetime in colorOf() and sizeOf() away from zero.
    p.lifetime = std::max(0.01f, lifetime * (1 - lifetimeRandom * random01()));
    particles_.push_back(p);
}

void ParticleEffect::emit(int count) {
    for (int i = 0; i < count; ++i) spawn();
}

void ParticleEffect::simulate(float dt) {
    if (dt <= 0) return;
    // Living particles move before new ones are emitted, so new ones start the step at the object
    // with age 0.
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!emitting_) return;
    float span = dt;
    // A pass that does not loop emits only for the time it has left: with duration 1, elapsed 0.9
    // and dt 0.3, the span is about 0.1.
    if (!loop && elapsed_ + dt > duration) span = std::max(0.0f, duration - elapsed_);
    carry_ += emissionRate * span;
    int n = int(carry_);
    // The fraction carries over, so low rates still emit. At 10 per second and steps of 0.016 each
    // step owes 0.16; the seventh reaches 1.12, emits one and keeps 0.12.
    carry_ -= float(n);
    emit(n);
    elapsed_ += dt;
    if (elapsed_ >= duration && duration > 0) {
        if (loop) {
            // The overshoot counts towards the next pass: 1.25 with duration 1 becomes 0.25. A
            // step longer than several passes still gives one burst.
            elapsed_ = std::fmod(elapsed_, duration);
            emit(burst);
        } else {
            emitting_ = false;
        }
    }
}

Color ParticleEffect::colorOf(const Particle& p) const {
    return lerp(startColor, endColor, clamp01(p.age / p.lifetime));
}

float ParticleEffect::sizeOf(const Particle& p) const {
    // At age 0.25 of lifetime 1, sizes 0.2 and 0.05 give 0.1625.
    return lerpf(startSize, endSize, clamp01(p.age / p.lifetime));
}

}  // namespace nr

using nr::ParticleEffect;
NR_REGISTER(ParticleEffect, c) {
    c.field("playOnAwake", &ParticleEffect::playOnAwake);
    c.field("loop", &ParticleEffect::loop);
    c.field("duration", &ParticleEffect::duration);
    c.field("emissionRate", &ParticleEffect::emissionRate);
    c.field("burst", &ParticleEffect::burst);
    c.field("lifetime", &ParticleEffect::lifetime);
    c.field("lifetimeRandom", &ParticleEffect::lifetimeRandom);
    c.field("startSpeed", &ParticleEffect::startSpeed);
    c.field("spread", &ParticleEffect::spread);
    c.field("startSize", &ParticleEffect::startSize);
    c.field("endSize", &ParticleEffect::endSize);
    c.field("startColor", &ParticleEffect::startColor);
    c.field("endColor", &ParticleEffect::endColor);
    c.field("gravity", &ParticleEffect::gravity);
    c.field("maxParticles", &ParticleEffect::maxParticles);
    c.op("Play", &ParticleEffect::play);
    c.op("Stop", &ParticleEffect::stop);
    c.op("Clear", &ParticleEffect::clear);
    c.op("Emit", &ParticleEffect::opEmit);
}
