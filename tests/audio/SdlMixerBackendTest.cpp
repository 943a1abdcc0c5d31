#include "engine/audio/AudioEngine.h"

#include "common/SceneFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "game/content/GameSounds.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// SDL's dummy driver: the real mixer path (conversion, channels, volumes) without a sound
// card, so no test ever opens a device.
class SdlMixerBackendTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!engine::AudioEngine::Get().OpenDevice())
            GTEST_SKIP() << "SDL has no dummy audio driver here";
    }
    void TearDown() override {
        engine::AudioEngine::Get().CloseDevice();
        unsetenv("SDL_AUDIODRIVER");
        SceneFixture::TearDown();
    }
};

TEST_F(SdlMixerBackendTest, ClipsPlayOnMixerChannelsAndFollowTheVolumes) {
    engine::AudioEngine& audio = engine::AudioEngine::Get();
    ASSERT_TRUE(audio.hasDevice());
    const game::GameSounds& sounds = game::sounds::MakeGameSounds();
    // Two clips at different rates from the device's: both are converted and start.
    engine::AudioClip fast("Fast", 48000, std::vector<int16_t>(4800, 1000));
    const int a = audio.Play(*sounds.hits[0], this, nullptr, 1.0f, false);
    const int b = audio.Play(fast, this, nullptr, 0.5f, true);
    ASSERT_EQ(audio.voices().size(), 2u);
    for (const engine::AudioVoice& v : audio.voices())
        EXPECT_GE(v.channel, 0) << v.clip->name;
    engine::AudioMixer::Main().SetFloat("Volume", -80.0f);
    engine::AudioListener::SetVolume(0.0f);
    audio.Tick(0.01f);  // pushes the silent volumes; nothing may fail on the way
    EXPECT_TRUE(audio.IsPlaying(b));
    audio.Stop(b);
    EXPECT_FALSE(audio.IsPlaying(b));
    audio.Tick(sounds.hits[0]->length() + 0.1f);
    EXPECT_FALSE(audio.IsPlaying(a));
}

}  // namespace
