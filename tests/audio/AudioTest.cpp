#include "engine/audio/AudioMixer.h"

#include "common/SceneFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AudioTest : public testing_support::SceneFixture {};

TEST_F(AudioTest, MixerVolumeIsInDecibels) {
    engine::AudioMixer& mixer = engine::AudioMixer::Main();
    struct Case {
        float setDb;
        float readDb;
        float gain;
    };
    const Case cases[] = {{0.0f, 0.0f, 1.0f},      {-6.0206f, -6.0206f, 0.5f},
                          {-20.0f, -20.0f, 0.1f},  {-80.0f, -80.0f, 0.0f},
                          {-200.0f, -80.0f, 0.0f}, {NAN, -80.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setDb);
        ASSERT_TRUE(mixer.SetFloat("Volume", c.setDb));
        float db = 1.0f;
        ASSERT_TRUE(mixer.GetFloat("Volume", db));
        EXPECT_NEAR(db, c.readDb, 1e-4f);
        EXPECT_NEAR(mixer.linearGain(), c.gain, 1e-4f);
    }
    float unused = 0.0f;
    EXPECT_FALSE(mixer.SetFloat("Music", 0.0f));  // not exposed
    EXPECT_FALSE(mixer.GetFloat("Music", unused));
}

TEST_F(AudioTest, GlobalVolumeStaysBetweenSilenceAndFull) {
    engine::AudioListener::SetVolume(0.0f);
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    engine::AudioListener::SetVolume(3.0f);
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    engine::AudioListener::SetVolume(-1.0f);
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
}

TEST_F(AudioTest, OneShotsOverlapAndEndWithTheirClipWithoutADevice) {
    engine::AudioSource* source = nullptr;
    LoadScene([&](engine::Scene& s) {
        source = s.CreateObject("Player").AddComponent<engine::AudioSource>();
    });
    const engine::GameSounds& sounds = engine::synth::MakeGameSounds();
    engine::AudioEngine& audio = engine::AudioEngine::Get();
    EXPECT_FALSE(audio.hasDevice());
    source->PlayOneShot(sounds.hits[0]);
    source->PlayOneShot(sounds.hits[1]);
    source->PlayOneShot(nullptr);  // nothing to play: ignored
    EXPECT_EQ(audio.voices().size(), 2u);
    EXPECT_EQ(audio.lastStarted(), sounds.hits[1]);
    Seconds(sounds.hits[1]->length() + 0.05f);
    EXPECT_TRUE(audio.voices().empty());

    source->clip = sounds.whooshes[0];
    source->loop = true;
    source->Play();
    Seconds(2.0f);
    EXPECT_TRUE(source->isPlaying());
    source->gameObject().SetActive(false);  // a looping clip stops with its source
    EXPECT_FALSE(source->isPlaying());
}

TEST(Synth, MakesDistinctAudibleSoundsTheSameEveryTime) {
    const engine::GameSounds& sounds = engine::synth::MakeGameSounds();
    ASSERT_GE(sounds.hits.size(), 3u);
    for (const engine::AudioClip* c : {sounds.hits[0], sounds.hits[1], sounds.whooshes[0],
                                       sounds.click, sounds.revive, sounds.reward}) {
        SCOPED_TRACE(c->name);
        ASSERT_GT(c->length(), 0.02f);
        EXPECT_LT(c->length(), 2.0f);
        int peak = 0;
        for (int16_t s : c->samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000);  // audible, not clipped silence
    }
    EXPECT_NE(sounds.hits[0]->samples, sounds.hits[1]->samples);
    EXPECT_EQ(engine::synth::Hit(2).samples, engine::synth::Hit(2).samples);
}

}  // namespace
