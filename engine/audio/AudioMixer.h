#pragma once
// A mixer with exposed parameters in decibels. The game's one exposed parameter is "Volume":
// 0 dB is full volume, -80 dB (or lower) is silence.
#include <map>
#include <string>

namespace engine {

class AudioMixer {
public:
    AudioMixer();
    /// The mixer every audio source goes through unless given another.
    static AudioMixer& Main();

    static constexpr float kMinDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    /// False (and a log line) for a parameter that is not exposed. Values are kept within
    /// kMinDb..kMaxDb.
    bool SetFloat(const std::string& name, float valueDb);
    bool GetFloat(const std::string& name, float& valueDb) const;
    bool ClearFloat(const std::string& name);
    /// Exposes a parameter with its default.
    void Expose(const std::string& name, float defaultDb);

    /// The linear gain of "Volume" (0 at kMinDb).
    float linearGain() const;
    static float DbToLinear(float db);

private:
    struct Param {
        float value;
        float defaultValue;
    };
    std::map<std::string, Param> params_;
};

/// The global output volume (0..1) and pause: the ad layer holds it at 0 while a full-screen
/// advertisement is open and sets it to 1 afterwards.
struct AudioListener {
    static void SetVolume(float volume);
    static float volume();
    static inline bool pause = false;
};

}  // namespace engine
