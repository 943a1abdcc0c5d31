#pragma once
#include <array>
#include <cstdint>

namespace engine {

/// The run's one random stream (xoshiro128**), seeded once so a headless run repeats exactly.
class Random {
public:
    static void Seed(uint64_t seed);
    /// Uniform integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Uniform float in [min, max], both ends included.
    static float Range(float min, float max);
    /// Uniform float in [0, 1].
    static float Value();
    static uint32_t NextU32();

    /// Where the stream stands: numbers drawn since the seed, and the generator's words.
    static uint64_t Draws();
    static std::array<uint32_t, 4> State();
};

}  // namespace engine
