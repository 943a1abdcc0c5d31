/*
 * Keeps a clip's length apart from its sample data, so a clip can be timed and played before its
 * samples exist. A pending maker runs on the first read and is then dropped, while both ways of
 * replacing the sound raise the version so that cached copies can be told apart.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Assert.h"

#include <deque>
#include <memory>

namespace engine {

AudioClip::AudioClip(std::string clipName, int sampleRate, std::vector<int16_t> pcm)
    : name(std::move(clipName)),
      frequency(sampleRate),
      count_(pcm.size()),
      samples_(std::move(pcm)) {}

AudioClip* AudioClip::Shared(const std::string& clipName) {
    static std::deque<std::unique_ptr<AudioClip>> pool;
    for (auto& c : pool)
        if (c->name == clipName)
            return c.get();
    pool.push_back(std::make_unique<AudioClip>());
    pool.back()->name = clipName;
    return pool.back().get();
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (make_) {
        samples_ = make_();
        // Dropping the maker makes this run once. The version stays as it was, since the sound
        // itself has not changed.
        make_ = nullptr;
        RB_ASSERT(samples_.size() == count_, "audio: a clip made another length than it said");
        samples_.resize(count_);  // the length it has been played and timed with
    }
    return samples_;
}

void AudioClip::SetSamples(std::vector<int16_t> pcm) {
    // A maker left pending would overwrite these samples at the next read.
    make_ = nullptr;
    count_ = pcm.size();
    samples_ = std::move(pcm);
    ++version;
}

void AudioClip::SynthesiseOnFirstRead(size_t count, std::function<std::vector<int16_t>()> make) {
    count_ = count;
    samples_.clear();
    make_ = std::move(make);
    ++version;
}

// 22050 samples at 44100 per second give 0.5 s; a rate of zero or less gives 0.
float AudioClip::length() const {
    return frequency > 0 ? static_cast<float>(count_) / static_cast<float>(frequency) : 0.0f;
}

}  // namespace engine
