#pragma once
// Generators: components that build ordinary objects from their fields and a seed while their scene
// loads, after every reference of the file is resolved and before any creation step runs. Large regular
// content (blocks, buildings, lamps, parked cars) comes from them so scene files stay readable.

#include "platform/scene/Component.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace nr {

/// What a generator may do while its scene loads.
class GeneratorContext {
  public:
    virtual ~GeneratorContext() = default;
    /// Deterministic random numbers from the generator's "seed" field and the engine seed.
    virtual uint32_t randomU32() = 0;
    /// Uniform in [lo, hi).
    float randomRange(float lo, float hi) {
        return lo + (hi - lo) * float(randomU32() >> 8) * (1.0f / 16777216.0f);
    }
    /// Uniform integer in [lo, hi) (hi exclusive), lo when hi <= lo. The span is taken in 64 bits, so
    /// any two ints give one without overflow.
    int randomRange(int lo, int hi) {
        return hi <= lo ? lo : int(int64_t(lo) + int64_t(randomU32() % uint32_t(int64_t(hi) - lo)));
    }
    /// A new detached object under `parent` (nullptr: under the generator's object), marked static when
    /// the generator's output is static.
    virtual SceneObject* create(std::string name, SceneObject* parent = nullptr) = 0;
    /// A detached deep copy of `original` (a template, say) under `parent` (nullptr: the generator's
    /// object); references inside the copied tree point at the copies.
    virtual SceneObject* copy(const SceneObject& original, SceneObject* parent = nullptr) = 0;
    /// A template of the scene being loaded, by name; nullptr when there is none.
    virtual SceneObject* findTemplate(std::string_view name) const = 0;
    /// Refuses the file with a message naming the generator's object and class.
    [[noreturn]] virtual void fail(const std::string& message) = 0;
};

/// Base class of every generator. Its fields load like any component's, so check-content validates them.
class Generator : public Component {
  public:
    /// Mixed with the engine seed: the same file and seed give the same objects.
    int seed = 0;
    /// Output objects are marked static (drawn instanced, never moved).
    bool staticOutput = true;

    /// Builds the generator's objects under `self`.
    virtual void generate(SceneObject& self, GeneratorContext& ctx) = 0;
    /// A text naming what is wrong with the fields, or empty when they are fine (runs before generate).
    std::string validate() const override { return {}; }
};

}  // namespace nr
