#include "engine/audio/AudioClip.h"

#include <deque>
#include <memory>

namespace engine {

AudioClip::AudioClip(std::string clipName, int sampleRate, std::vector<int16_t> pcm)
    : name(std::move(clipName)), frequency(sampleRate), samples(std::move(pcm)) {}

AudioClip* AudioClip::Shared(const std::string& clipName) {
    static std::deque<std::unique_ptr<AudioClip>> pool;
    for (auto& c : pool)
        if (c->name == clipName)
            return c.get();
    pool.push_back(std::make_unique<AudioClip>());
    pool.back()->name = clipName;
    return pool.back().get();
}

float AudioClip::length() const {
    return frequency > 0 ? static_cast<float>(samples.size()) / static_cast<float>(frequency)
                         : 0.0f;
}

}  // namespace engine
