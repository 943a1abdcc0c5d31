#include "game/content/GameSounds.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace game::sounds {

using engine::AudioClip;
using namespace engine::synth;

AudioClip Hit(int variant) {
    // A thump (falling sine) under a short filtered noise crack; variants change pitch and
    // grit so repeated blows do not sound the same.
    const float v = static_cast<float>(variant % 8);
    const float length = 0.22f + 0.03f * v;
    const float base = 120.0f + 25.0f * v;
    const float crack = 0.35f + 0.12f * v;
    Noise noise{0xC0FFEEu + static_cast<uint32_t>(variant) * 7919u};
    LowPass lp;
    std::vector<float> s(Samples(length));
    float phase = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float f = base * (1.0f + 2.5f * std::exp(-t * 40.0f));
        phase += kTwoPi * f / kSampleRate;
        const float body = std::sin(phase) * std::exp(-t * 18.0f);
        const float grit = lp(noise.Next(), crack) * std::exp(-t * 60.0f);
        s[i] = body + 0.8f * grit;
    }
    return AudioClip("Hit" + std::to_string(variant), kSampleRate, ToPcm(s));
}

AudioClip Whoosh(int variant) {
    // Noise through a sweeping low-pass with a swell: air moved by a fast limb.
    const float length = 0.28f + 0.06f * static_cast<float>(variant % 4);
    Noise noise{0xABCDu + static_cast<uint32_t>(variant) * 104729u};
    LowPass lp1, lp2;
    std::vector<float> s(Samples(length));
    for (size_t i = 0; i < s.size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(s.size());
        const float env = std::sin(3.14159265f * u) * std::sin(3.14159265f * u);
        const float cut = 0.02f + 0.25f * std::sin(3.14159265f * u);
        s[i] = lp2(lp1(noise.Next(), cut), cut) * env;
    }
    return AudioClip("Whoosh" + std::to_string(variant), kSampleRate, ToPcm(s, 0.6f));
}

AudioClip Click() {
    std::vector<float> s(Samples(0.05f));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        s[i] = std::sin(kTwoPi * 1800.0f * t) * std::exp(-t * 120.0f) +
               0.5f * std::sin(kTwoPi * 900.0f * t) * std::exp(-t * 80.0f);
    }
    return AudioClip("Click", kSampleRate, ToPcm(s, 0.5f));
}

AudioClip Revive() {
    // A rising major arpeggio.
    return AudioClip(
        "Revive", kSampleRate,
        ToPcm(Notes({{392.0f, 0.8f}, {494.0f, 0.8f}, {587.0f, 0.9f}, {784.0f, 1.0f}}, 0.11f, 0.6f),
              0.7f));
}

AudioClip Reward() {
    // Two bright chimes, coin-like.
    return AudioClip("Reward", kSampleRate,
                     ToPcm(Notes({{988.0f, 0.8f}, {1319.0f, 1.0f}}, 0.08f, 0.9f), 0.7f));
}

const GameSounds& MakeGameSounds() {
    static GameSounds sounds;
    if (sounds.click)
        return sounds;
    auto store = [](AudioClip made) {
        AudioClip* c = AudioClip::Shared(made.name);
        c->frequency = made.frequency;
        c->samples = std::move(made.samples);
        ++c->version;
        return c;
    };
    for (int i = 0; i < 4; ++i)
        sounds.hits.push_back(store(Hit(i)));
    for (int i = 0; i < 2; ++i)
        sounds.whooshes.push_back(store(Whoosh(i)));
    sounds.click = store(Click());
    sounds.revive = store(Revive());
    sounds.reward = store(Reward());
    AudioClip enemy = Hit(6);
    enemy.name = "EnemyHit";
    sounds.enemyHit = store(std::move(enemy));
    return sounds;
}

}  // namespace game::sounds
