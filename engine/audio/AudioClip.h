#pragma once
// Mono 16-bit PCM samples at a sample rate. Pooled clips (AudioClip::Shared) live as long as
// the process, so scenes keep raw pointers to them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples);

    static AudioClip* Shared(const std::string& name);

    std::string name;
    int frequency = 44100;  // samples per second

    /// Makes the samples given to SynthesiseOnFirstRead first.
    const std::vector<int16_t>& samples() const;
    /// Replaces the samples (the version grows).
    void SetSamples(std::vector<int16_t> samples);
    /// `count` samples long now (played, timed and ended like any clip), their values made
    /// by `make` only when first read: a run with no sound device never makes them. `make`
    /// gives `count` samples. The version grows as for SetSamples.
    void SynthesiseOnFirstRead(size_t count, std::function<std::vector<int16_t>()> make);

    int sampleCount() const { return static_cast<int>(count_); }
    /// Seconds.
    float length() const;
    /// Grows when the samples are replaced (the backend's cache key).
    uint64_t version = 1;

private:
    size_t count_ = 0;
    // The maker and the samples it makes are a cache of the sound: read through samples().
    mutable std::vector<int16_t> samples_;
    mutable std::function<std::vector<int16_t>()> make_;
};

}  // namespace engine
