#pragma once
// A small synthesiser for sounds made in code: seeded noise, a one-pole filter, note
// sequences and the conversion to 16-bit samples. Deterministic: the same call gives the
// same samples. What the game plays is built from these in game/content/GameSounds.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::synth {

constexpr int kSampleRate = 22050;
constexpr float kTwoPi = 6.28318531f;

/// White noise in -1..1 from a seed (a linear congruential generator).
struct Noise {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

/// A one-pole low-pass; `cut` 0..1 of the way towards the input per sample.
struct LowPass {
    float y = 0.0f;
    float operator()(float x, float cut) { return y += cut * (x - y); }
};

/// Samples in `seconds` at kSampleRate.
size_t Samples(float seconds);

/// Normalised so the loudest sample reaches `peak` (0..1), then 16-bit.
std::vector<int16_t> ToPcm(const std::vector<float>& samples, float peak = 0.85f);

/// How many samples Notes makes of `noteCount` notes.
size_t NotesSamples(size_t noteCount, float noteSeconds);

/// A sequence of sine-ish notes (frequency, amplitude) with a soft attack and decay, each
/// `noteSeconds` after the last; `brightness` adds the second and third harmonics.
std::vector<float> Notes(const std::vector<std::pair<float, float>>& notes, float noteSeconds,
                         float brightness);

}  // namespace engine::synth
