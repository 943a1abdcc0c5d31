/*
 * One global four-word state feeds every draw: NextU32 advances it, and the integer and float
 * helpers each map one such draw to their range. Any added, dropped or reordered draw therefore
 * shifts all later results.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {

uint32_t gState[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};
uint64_t gDraws = 0;

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t s = seed;
    uint64_t a = SplitMix(s), b = SplitMix(s);
    gState[0] = static_cast<uint32_t>(a);
    gState[1] = static_cast<uint32_t>(a >> 32);
    gState[2] = static_cast<uint32_t>(b);
    // The forced low bit rules out an all-zero state, which the xors, shifts and rotations would
    // never leave.
    gState[3] = static_cast<uint32_t>(b >> 32) | 1u;
    gDraws = 0;
}

uint64_t Random::Draws() {
    return gDraws;
}

std::array<uint32_t, 4> Random::State() {
    return {gState[0], gState[1], gState[2], gState[3]};
}

uint32_t Random::NextU32() {
    ++gDraws;
    const uint32_t result = Rotl(gState[1] * 5, 7) * 9;
    // Saved before gState[1] changes; the xors below each build on words already updated, so their
    // order is part of the generator.
    const uint32_t t = gState[1] << 9;
    gState[2] ^= gState[0];
    gState[3] ^= gState[1];
    gState[1] ^= gState[2];
    gState[0] ^= gState[3];
    gState[2] ^= t;
    gState[3] = Rotl(gState[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range consumes no draw.
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Widened first, since INT_MIN to INT_MAX would overflow int. Example: Range(10, 20) has span
    // 10, and a draw of 0x80000000 maps to 5, giving 15.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift keeps the mapping free of modulo bias for small spans.
    const uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float Random::Value() {
    // The top 24 bits fit a float exactly.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace engine
