#pragma once
// Plays clips on its object. PlayOneShot overlaps freely; Play restarts the source's own clip.
#include "engine/core/Component.h"

namespace engine {

class AudioClip;
class AudioMixer;

class AudioSource : public Component {
public:
    AudioClip* clip = nullptr;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    /// Null: the main mixer.
    AudioMixer* outputAudioMixerGroup = nullptr;

    ~AudioSource() override;
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Play();
    void Stop();
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);
    /// The source's own clip (Play) is still sounding.
    bool isPlaying() const;

private:
    int voice_ = -1;
};

}  // namespace engine
