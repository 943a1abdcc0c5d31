#pragma once
// The voices that sound now and the backend they go to. Silent by default: voices are kept
// and aged in real time so the model behaves the same, but no device is opened. The app opens
// the SDL2_mixer device with OpenDevice() when it has one; tests never do.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;
class AudioMixer;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual int Start(const AudioClip& clip, float gain, bool loop) = 0;  // channel or -1
    virtual void Stop(int channel) = 0;
    virtual void SetGain(int channel, float gain) = 0;
    virtual void SetMaster(float gain) = 0;
    virtual bool IsPlaying(int channel) const = 0;
};

struct AudioVoice {
    int id = 0;
    const AudioClip* clip = nullptr;
    const void* owner = nullptr;  // the source
    AudioMixer* mixer = nullptr;
    float gain = 1.0f;  // clip volume × source volume
    bool loop = false;
    double elapsed = 0.0;  // seconds
    int channel = -1;      // backend channel
};

class AudioEngine {
public:
    static AudioEngine& Get();

    /// Opens the audio device through SDL2_mixer. False (one log line, stays silent) when no
    /// device can be opened.
    bool OpenDevice();
    void CloseDevice();
    bool hasDevice() const { return backend_ != nullptr; }

    int Play(const AudioClip& clip, const void* owner, AudioMixer* mixer, float gain, bool loop);
    void Stop(int voiceId);
    void StopOwner(const void* owner);
    bool IsPlaying(int voiceId) const;
    const std::vector<AudioVoice>& voices() const { return voices_; }
    /// Every voice started since the last reset (tests read which clips played).
    int64_t startedCount() const { return started_; }
    const AudioClip* lastStarted() const { return lastStarted_; }

    /// Ages the voices by `dt` real seconds and pushes volume changes to the backend.
    void Tick(float dt);
    void Reset();

private:
    AudioEngine();
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioVoice> voices_;
    int nextId_ = 1;
    int64_t started_ = 0;
    const AudioClip* lastStarted_ = nullptr;
    float lastMaster_ = -1.0f;
};

}  // namespace engine
