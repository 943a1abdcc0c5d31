#include "engine/audio/detail/SdlMixerBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace engine::detail {

namespace {

class SdlMixerBackend : public AudioBackend {
public:
    ~SdlMixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& [clip, entry] : chunks_)
            Mix_FreeChunk(entry.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            RB_LOG_WARN("audio: no audio device ({}); sound stays off", SDL_GetError());
            return false;
        }
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            RB_LOG_WARN("audio: cannot open the device ({}); sound stays off", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_QuerySpec(&rate_, &format_, &channels_);
        Mix_AllocateChannels(32);
        return true;
    }

    int Start(const AudioClip& clip, float gain, bool loop) override {
        Mix_Chunk* chunk = ChunkFor(clip);
        if (!chunk)
            return -1;
        const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch >= 0)
            Mix_Volume(ch, ToMix(gain));
        return ch;
    }
    void Stop(int channel) override {
        if (channel >= 0)
            Mix_HaltChannel(channel);
    }
    void SetGain(int channel, float gain) override {
        if (channel >= 0)
            Mix_Volume(channel, ToMix(gain));
    }
    void SetMaster(float gain) override { Mix_MasterVolume(ToMix(gain)); }
    bool IsPlaying(int channel) const override { return channel >= 0 && Mix_Playing(channel) != 0; }

private:
    struct Entry {
        uint64_t version = 0;
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> data;
    };
    static int ToMix(float gain) {
        return static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
    }

    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        Entry& e = chunks_[&clip];
        if (e.chunk && e.version == clip.version)
            return e.chunk;
        if (e.chunk)
            Mix_FreeChunk(e.chunk);
        e.chunk = nullptr;
        if (clip.samples.empty() || clip.frequency <= 0)
            return nullptr;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.frequency, format_,
                              static_cast<Uint8>(channels_), rate_) < 0) {
            RB_LOG_WARN("audio: cannot convert clip {} ({})", clip.name, SDL_GetError());
            return nullptr;
        }
        const size_t inBytes = clip.samples.size() * sizeof(int16_t);
        cvt.len = static_cast<int>(inBytes);
        e.data.assign(inBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)), 0);
        std::memcpy(e.data.data(), clip.samples.data(), inBytes);
        cvt.buf = e.data.data();
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
            return nullptr;
        const int outLen = cvt.needed ? cvt.len_cvt : cvt.len;
        e.chunk = Mix_QuickLoad_RAW(e.data.data(), static_cast<Uint32>(outLen));
        e.version = clip.version;
        return e.chunk;
    }

    int rate_ = 44100;
    Uint16 format_ = AUDIO_S16SYS;
    int channels_ = 2;
    std::map<const AudioClip*, Entry> chunks_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlMixer() {
    auto b = std::make_unique<SdlMixerBackend>();
    if (!b->Open())
        return nullptr;
    return b;
}

}  // namespace engine::detail
