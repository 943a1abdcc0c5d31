/*
 * Stores named decibel values, each beside its default, and turns "Volume" into the linear factor
 * that scales a voice's gain. The listener's volume is separate: one linear value for the whole
 * output.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float gListenerVolume = 1.0f;
}  // namespace

AudioMixer::AudioMixer() {
    Expose("Volume", 0.0f);
}

AudioMixer& AudioMixer::Main() {
    static AudioMixer* mixer = new AudioMixer();
    return *mixer;
}

void AudioMixer::Expose(const std::string& name, float defaultDb) {
    // Exposing a name again replaces both its default and its current value.
    params_[name] = {defaultDb, defaultDb};
}

bool AudioMixer::SetFloat(const std::string& name, float valueDb) {
    auto it = params_.find(name);
    RB_CHECK(it != params_.end(), false, "audio: mixer has no exposed parameter \"{}\"", name);
    // std::clamp would let NaN through, so it is turned into silence first.
    if (std::isnan(valueDb))
        valueDb = kMinDb;
    it->second.value = std::clamp(valueDb, kMinDb, kMaxDb);
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& valueDb) const {
    auto it = params_.find(name);
    if (it == params_.end())
        return false;
    valueDb = it->second.value;
    return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
    auto it = params_.find(name);
    if (it == params_.end())
        return false;
    it->second.value = it->second.defaultValue;
    return true;
}

// 0 dB gives 1, -20 dB gives 0.1 and 20 dB gives 10. At kMinDb the formula would still leave
// 0.0001, so that end is cut to exact zero.
float AudioMixer::DbToLinear(float db) {
    if (db <= kMinDb)
        return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

float AudioMixer::linearGain() const {
    float db = 0.0f;
    GetFloat("Volume", db);
    return DbToLinear(db);
}

void AudioListener::SetVolume(float v) {
    gListenerVolume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

float AudioListener::volume() {
    return gListenerVolume;
}

}  // namespace engine
