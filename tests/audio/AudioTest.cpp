/*
 * Checks the audio classes with no sound device open: the mixer's decibel volume, the listener's
 * global volume, and voices started through an AudioSource. The first two set a value and read it
 * back, out-of-range input included. The voice test starts clips on a source, steps game time
 * through the fixture and looks at what the engine still lists as playing.
 */
#include "engine/audio/AudioMixer.h"

#include "common/SceneFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "game/content/GameSounds.h"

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
    // Gain follows 10^(dB/20), so -20 gives 0.1 and -6.0206 gives 0.5. At -80 the gain is expected
    // to be zero; -200 and NaN are accepted but read back as -80.
    const Case cases[] = {{0.0f, 0.0f, 1.0f},      {-6.0206f, -6.0206f, 0.5f},
                          {-20.0f, -20.0f, 0.1f},  {-80.0f, -80.0f, 0.0f},
                          {-200.0f, -80.0f, 0.0f}, {NAN, -80.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setDb);
        ASSERT_TRUE(mixer.SetFloat("Volume", c.setDb));
        // Starts at a value no case expects, so a GetFloat that succeeds without writing fails the
        // comparison below.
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
    const game::GameSounds& sounds = game::sounds::MakeGameSounds();
    engine::AudioEngine& audio = engine::AudioEngine::Get();
    EXPECT_FALSE(audio.hasDevice());
    source->PlayOneShot(sounds.hits[0]);
    source->PlayOneShot(sounds.hits[1]);
    source->PlayOneShot(nullptr);  // nothing to play: ignored
    EXPECT_EQ(audio.voices().size(), 2u);
    EXPECT_EQ(audio.lastStarted(), sounds.hits[1]);
    // Timed on the second clip alone, so the first may be at most about 0.05 s longer for the list
    // to be empty.
    Seconds(sounds.hits[1]->length() + 0.05f);
    EXPECT_TRUE(audio.voices().empty());

    source->clip = sounds.whooshes[0];
    source->loop = true;
    source->Play();
    // Shows looping only while the whoosh is shorter than these two seconds.
    Seconds(2.0f);
    EXPECT_TRUE(source->isPlaying());
    source->gameObject().SetActive(false);  // a looping clip stops with its source
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
