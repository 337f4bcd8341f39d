#pragma once
// The engine's seeded random numbers: splitmix64, small, fast and well mixed, so the same seed gives the
// same game on every machine.

#include <cstdint>

namespace nr {

class SplitMix64 {
  public:
    explicit SplitMix64(uint64_t state = 0) : state_(state) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// The high half of next(): its best-mixed bits.
    uint32_t nextU32() { return uint32_t(next() >> 32); }

  private:
    uint64_t state_;
};

}  // namespace nr
