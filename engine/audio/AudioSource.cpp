/*
 * Turns a component's settings into voices of the AudioEngine, with itself as their owner. Only
 * the voice begun by Play is remembered in voice_; one-shots are known to the engine by owner
 * alone, so Stop leaves them sounding and destruction ends them all.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

AudioSource::~AudioSource() {
    // The owner is compared by address, so no voice may keep it once this object is gone.
    AudioEngine::Get().StopOwner(this);
}

void AudioSource::Awake() {
    if (playOnAwake && clip)
        Play();
}

void AudioSource::OnDisable() {
    // The source's own clip stops with it; one-shots already under way play out.
    if (voice_ >= 0)
        AudioEngine::Get().Stop(voice_);
    voice_ = -1;
}

void AudioSource::OnDestroy() {
    AudioEngine::Get().StopOwner(this);
    voice_ = -1;
}

void AudioSource::Play() {
    if (!clip || !isActiveAndEnabled())
        return;
    // The voice may have ended by itself; stopping an id that is no longer listed does nothing.
    if (voice_ >= 0)
        AudioEngine::Get().Stop(voice_);
    voice_ = AudioEngine::Get().Play(
        *clip, this, outputAudioMixerGroup ? outputAudioMixerGroup : &AudioMixer::Main(),
        mute ? 0.0f : volume, loop);
}

void AudioSource::Stop() {
    if (voice_ >= 0)
        AudioEngine::Get().Stop(voice_);
    voice_ = -1;
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled())
        return;
    // A volume of 0.5 and a scale of 0.5 start it at 0.25.
    AudioEngine::Get().Play(*oneShot, this,
                            outputAudioMixerGroup ? outputAudioMixerGroup : &AudioMixer::Main(),
                            mute ? 0.0f : volume * volumeScale, false);
}

bool AudioSource::isPlaying() const {
    // voice_ keeps its id after a clip runs out, so the engine has to be asked.
    return voice_ >= 0 && AudioEngine::Get().IsPlaying(voice_);
}

}  // namespace engine
