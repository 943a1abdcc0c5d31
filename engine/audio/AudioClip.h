#pragma once
// Mono 16-bit PCM samples at a sample rate. Pooled clips (AudioClip::Shared) live as long as
// the process, so scenes keep raw pointers to them.
#include <cstdint>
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
    std::vector<int16_t> samples;

    int sampleCount() const { return static_cast<int>(samples.size()); }
    /// Seconds.
    float length() const;
    /// Grows when the samples are replaced (the backend's cache key).
    uint64_t version = 1;
};

}  // namespace engine
