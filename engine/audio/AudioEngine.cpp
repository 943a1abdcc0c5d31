/*
 * Keeps a list of sounding voices that is the truth about what plays, with or without a device.
 * Play adds a voice and, if a backend is open, starts it there too; Tick ages the voices, drops
 * the finished ones and sends the current gains on. Once per frame AudioSystem calls Tick with
 * unscaled time.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/detail/SdlMixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {
// Audio runs in real time: slow motion and pauses of game time do not bend the sound.
class AudioSystem : public System {
public:
    AudioSystem() : System(SystemOrder::Audio) {}
    void LateUpdate() override { AudioEngine::Get().Tick(Time::unscaledDeltaTime); }
    void Reset() override { AudioEngine::Get().Reset(); }
};
}  // namespace

AudioEngine& AudioEngine::Get() {
    // Never deleted, so sources destroyed late in process exit can still call StopOwner.
    static AudioEngine* audio = new AudioEngine();
    return *audio;
}

AudioEngine::AudioEngine() {
    static AudioSystem system;
    Engine::Get().AddSystem(&system);
}

bool AudioEngine::OpenDevice() {
    if (backend_)
        return true;
    backend_ = detail::OpenSdlMixer();
    // No real master volume is negative, so the next Tick is sure to send the current one to the
    // new device.
    lastMaster_ = -1.0f;
    return backend_ != nullptr;
}

void AudioEngine::CloseDevice() {
    backend_.reset();
    // The voices go on ageing without a device; -1 marks them as having no channel.
    for (AudioVoice& v : voices_)
        v.channel = -1;
}

int AudioEngine::Play(const AudioClip& clip, const void* owner, AudioMixer* mixer, float gain,
                      bool loop) {
    // An empty clip gets no voice and no id; callers see -1.
    if (clip.sampleCount() == 0)
        return -1;
    AudioVoice v;
    v.id = nextId_++;
    // Only the pointer is kept, and Tick reads the clip's length through it, so the clip must
    // outlive the voice.
    v.clip = &clip;
    v.owner = owner;
    v.mixer = mixer ? mixer : &AudioMixer::Main();
    v.gain = std::max(gain, 0.0f);
    v.loop = loop;
    if (backend_)
        v.channel = backend_->Start(clip, v.gain * v.mixer->linearGain(), loop);
    voices_.push_back(v);
    ++started_;
    lastStarted_ = &clip;
    return v.id;
}

void AudioEngine::Stop(int voiceId) {
    for (AudioVoice& v : voices_)
        if (v.id == voiceId && backend_)
            backend_->Stop(v.channel);
    std::erase_if(voices_, [voiceId](const AudioVoice& v) { return v.id == voiceId; });
}

void AudioEngine::StopOwner(const void* owner) {
    for (AudioVoice& v : voices_)
        if (v.owner == owner && backend_)
            backend_->Stop(v.channel);
    std::erase_if(voices_, [owner](const AudioVoice& v) { return v.owner == owner; });
}

bool AudioEngine::IsPlaying(int voiceId) const {
    for (const AudioVoice& v : voices_)
        if (v.id == voiceId)
            return true;
    return false;
}

void AudioEngine::Tick(float dt) {
    const float master = AudioListener::pause ? 0.0f : AudioListener::volume();
    if (backend_ && master != lastMaster_) {
        backend_->SetMaster(master);
        lastMaster_ = master;
    }
    // Pausing freezes the age of the voices, so none of them runs out meanwhile.
    if (!AudioListener::pause)
        for (AudioVoice& v : voices_)
            v.elapsed += dt;
    std::erase_if(voices_, [](const AudioVoice& v) {
        return !v.loop && v.elapsed >= static_cast<double>(v.clip->length());
    });
    // Sent each tick, so a change to a mixer's volume reaches voices already sounding.
    if (backend_)
        for (AudioVoice& v : voices_)
            backend_->SetGain(v.channel, v.gain * v.mixer->linearGain());
}

// Ids are not restarted, so an id kept from before the reset cannot match a newer voice. Of the
// mixers, only the main one gets its default volume back.
void AudioEngine::Reset() {
    if (backend_)
        for (AudioVoice& v : voices_)
            backend_->Stop(v.channel);
    voices_.clear();
    started_ = 0;
    lastStarted_ = nullptr;
    AudioListener::SetVolume(1.0f);
    AudioListener::pause = false;
    AudioMixer::Main().ClearFloat("Volume");
}

}  // namespace engine
