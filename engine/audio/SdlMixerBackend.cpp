/*
 * Plays clips through SDL2_mixer, whose functions are called through a table that is either linked
 * in or filled at run time. Opening the device settles the output format; each clip is converted
 * to it on its first start and cached by address and version. Starting a clip picks a free mixer
 * channel, whose number the engine then uses to stop it or change its gain. Any failure to open
 * yields a null backend, and the engine carries on silently.
 */
#include "engine/audio/detail/SdlMixerBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/RuntimeLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace engine::detail {

namespace {

// SDL2_mixer is opened when a window asks for sound, not linked: it brings a long tail of
// codec and sound-server libraries whose loading would cost every headless run, test and
// screenshot (none of which plays a sound) more than the rest of their start-up. The few
// SDL functions sound needs come through it too (from the SDL2 it loads).
struct MixerApi {
    // Taking each type from the SDL headers keeps the pointers' signatures in step with the real
    // functions.
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_MasterVolume) MasterVolume = nullptr;
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&::SDL_GetError) GetError = nullptr;
    decltype(&::SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
    decltype(&::SDL_ConvertAudio) ConvertAudio = nullptr;
};

// Null (logged once) when the library or one of its functions is missing.
const MixerApi* LoadMixer() {
#if RB_MIXER_LINKED
    // Linked in (a static build, the browser's): the functions are at hand.
    static const MixerApi linked{
        &::Mix_AllocateChannels, &::Mix_CloseAudio,    &::Mix_FreeChunk,     &::Mix_HaltChannel,
        &::Mix_MasterVolume,     &::Mix_OpenAudio,     &::Mix_PlayChannel,   &::Mix_Playing,
        &::Mix_QuerySpec,        &::Mix_QuickLoad_RAW, &::Mix_Volume,        &::SDL_InitSubSystem,
        &::SDL_QuitSubSystem,    &::SDL_GetError,      &::SDL_BuildAudioCVT, &::SDL_ConvertAudio};
    return &linked;
#else
    // A static initialised once, so a failed load is remembered too and not tried again. The
    // library object is static as well, because the pointers in the table are good only while it
    // stays loaded.
    static const MixerApi* const loaded = []() -> const MixerApi* {
        static RuntimeLibrary lib("libSDL2_mixer-2.0.so.0");
        static MixerApi api;
        lib.Load(api.AllocateChannels, "Mix_AllocateChannels");
        lib.Load(api.CloseAudio, "Mix_CloseAudio");
        lib.Load(api.FreeChunk, "Mix_FreeChunk");
        lib.Load(api.HaltChannel, "Mix_HaltChannel");
        lib.Load(api.MasterVolume, "Mix_MasterVolume");
        lib.Load(api.OpenAudio, "Mix_OpenAudio");
        lib.Load(api.PlayChannel, "Mix_PlayChannel");
        lib.Load(api.Playing, "Mix_Playing");
        lib.Load(api.QuerySpec, "Mix_QuerySpec");
        lib.Load(api.QuickLoad_RAW, "Mix_QuickLoad_RAW");
        lib.Load(api.Volume, "Mix_Volume");
        lib.Load(api.InitSubSystem, "SDL_InitSubSystem");
        lib.Load(api.QuitSubSystem, "SDL_QuitSubSystem");
        lib.Load(api.GetError, "SDL_GetError");
        lib.Load(api.BuildAudioCVT, "SDL_BuildAudioCVT");
        lib.Load(api.ConvertAudio, "SDL_ConvertAudio");
        // One check after all the loads covers both a missing library and a missing function.
        if (!lib.usable()) {
            RB_LOG_WARN("audio: {}; sound stays off", lib.error());
            return nullptr;
        }
        return &api;
    }();
    return loaded;
#endif
}

class SdlMixerBackend : public AudioBackend {
public:
    explicit SdlMixerBackend(const MixerApi& mix) : mix_(mix) {}
    ~SdlMixerBackend() override {
        // Playback is halted before the chunks go, and the chunks are freed while the mixer is
        // still open.
        mix_.HaltChannel(-1);
        for (auto& [clip, entry] : chunks_)
            mix_.FreeChunk(entry.chunk);
        mix_.CloseAudio();
        mix_.QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open() {
        if (mix_.InitSubSystem(SDL_INIT_AUDIO) != 0) {
            RB_LOG_WARN("audio: no audio device ({}); sound stays off", mix_.GetError());
            return false;
        }
        if (mix_.OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            RB_LOG_WARN("audio: cannot open the device ({}); sound stays off", mix_.GetError());
            mix_.QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // The device may not run exactly as asked. What it reports here is the target for every
        // clip's conversion.
        mix_.QuerySpec(&rate_, &format_, &channels_);
        // At most 32 sounds at once; past that PlayChannel finds no free channel and returns -1,
        // and the voice stays silent.
        mix_.AllocateChannels(32);
        return true;
    }

    int Start(const AudioClip& clip, float gain, bool loop) override {
        Mix_Chunk* chunk = ChunkFor(clip);
        if (!chunk)
            return -1;
        // The last argument counts repeats: -1 loops for ever, 0 plays once.
        const int ch = mix_.PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch >= 0)
            mix_.Volume(ch, ToMix(gain));
        return ch;
    }
    void Stop(int channel) override {
        // To SDL2_mixer channel -1 means all channels, so without this test stopping a silent
        // voice would halt every sound. SetGain and IsPlaying guard against the same.
        if (channel >= 0)
            mix_.HaltChannel(channel);
    }
    void SetGain(int channel, float gain) override {
        if (channel >= 0)
            mix_.Volume(channel, ToMix(gain));
    }
    void SetMaster(float gain) override { mix_.MasterVolume(ToMix(gain)); }
    bool IsPlaying(int channel) const override {
        return channel >= 0 && mix_.Playing(channel) != 0;
    }

private:
    struct Entry {
        uint64_t version = 0;
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> data;
    };
    static int ToMix(float gain) {
        // Rounds to the mixer's 0..128 scale: 0.5 gives 64 and 1 gives 128. Gains above 1, which a
        // mixer over 0 dB can produce, are held at full volume.
        return static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
    }

    // Returns the clip in the device's format, or null if it is empty or cannot be converted. A
    // failed attempt leaves no chunk behind, so the next start tries again.
    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        Entry& e = chunks_[&clip];
        if (e.chunk && e.version == clip.version)
            return e.chunk;
        // The old chunk points into e.data, so it must go before that buffer is refilled. Freeing
        // it also silences any channel still playing it.
        if (e.chunk)
            mix_.FreeChunk(e.chunk);
        e.chunk = nullptr;
        if (clip.sampleCount() == 0 || clip.frequency <= 0)
            return nullptr;
        SDL_AudioCVT cvt;
        if (mix_.BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.frequency, format_,
                               static_cast<Uint8>(channels_), rate_) < 0) {
            RB_LOG_WARN("audio: cannot convert clip {} ({})", clip.name, mix_.GetError());
            return nullptr;
        }
        // The first read of a synthesised clip makes its samples, so this waits until the cheaper
        // checks have passed.
        const std::vector<int16_t>& samples = clip.samples();
        const size_t inBytes = samples.size() * sizeof(int16_t);
        cvt.len = static_cast<int>(inBytes);
        // Conversion works in place, so the buffer needs room for the largest stage. One second at
        // 22050 Hz mono is 44100 bytes, and becomes about 176400 as 16-bit stereo at 44100 Hz.
        e.data.assign(inBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)), 0);
        std::memcpy(e.data.data(), samples.data(), inBytes);
        cvt.buf = e.data.data();
        if (cvt.needed && mix_.ConvertAudio(&cvt) != 0)
            return nullptr;
        // len_cvt is filled in by the conversion, so an unconverted clip uses its input length.
        const int outLen = cvt.needed ? cvt.len_cvt : cvt.len;
        // QuickLoad_RAW does not copy the bytes. The entry holds them for as long as the chunk
        // lives, and map entries do not move when others are added.
        e.chunk = mix_.QuickLoad_RAW(e.data.data(), static_cast<Uint32>(outLen));
        e.version = clip.version;
        return e.chunk;
    }

    const MixerApi& mix_;
    int rate_ = 44100;
    Uint16 format_ = AUDIO_S16SYS;
    int channels_ = 2;
    std::map<const AudioClip*, Entry> chunks_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlMixer() {
    const MixerApi* mix = LoadMixer();
    if (!mix)
        return nullptr;
    auto b = std::make_unique<SdlMixerBackend>(*mix);
    if (!b->Open())
        return nullptr;
    return b;
}

}  // namespace engine::detail
