/*
 * Describes each sound effect as a recipe whose closure synthesises the samples, and hands the
 * recipes out in two ways. The single-sound functions run the closure at once and return a clip by
 * value. MakeGameSounds instead moves each closure into a pooled clip that carries only its length
 * until its samples are first read. Noise seeds are computed from the variant number, so a recipe
 * can run at any time and give the same result.
 */
#include "game/content/GameSounds.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game::sounds {

using engine::AudioClip;
using namespace engine::synth;

namespace {

// A sound's name and length, and how to make its samples: the clips are made as they are
// first played (a silent run never makes them), the makers below all at once.
struct Recipe {
    std::string name;
    // Must equal the number of samples make returns, since a pooled clip is given this length
    // before the samples exist.
    size_t count;
    std::function<std::vector<int16_t>()> make;
};

Recipe HitRecipe(int variant) {
    // A thump (falling sine) under a short filtered noise crack; variants change pitch and
    // grit so repeated blows do not sound the same.
    const float v = static_cast<float>(variant % 8);
    const size_t count = Samples(0.22f + 0.03f * v);
    return {"Hit" + std::to_string(variant), count, [variant, v, count] {
                const float base = 120.0f + 25.0f * v;
                const float crack = 0.35f + 0.12f * v;
                Noise noise{0xC0FFEEu + static_cast<uint32_t>(variant) * 7919u};
                LowPass lp;
                std::vector<float> s(count);
                float phase = 0.0f;
                for (size_t i = 0; i < s.size(); ++i) {
                    const float t = static_cast<float>(i) / kSampleRate;
                    const float f = base * (1.0f + 2.5f * std::exp(-t * 40.0f));
                    // The pitch falls as the sound plays, so the phase is summed sample by sample;
                    // sin(kTwoPi * f * t) with a changing f would bend the pitch wrongly. Variant
                    // 0 starts at 120 * 3.5 = 420 Hz and settles towards 120 Hz.
                    phase += kTwoPi * f / kSampleRate;
                    const float body = std::sin(phase) * std::exp(-t * 18.0f);
                    const float grit = lp(noise.Next(), crack) * std::exp(-t * 60.0f);
                    s[i] = body + 0.8f * grit;
                }
                return ToPcm(s);
            }};
}

Recipe WhooshRecipe(int variant) {
    // Noise through a sweeping low-pass with a swell: air moved by a fast limb.
    const size_t count = Samples(0.28f + 0.06f * static_cast<float>(variant % 4));
    return {"Whoosh" + std::to_string(variant), count, [variant, count] {
                Noise noise{0xABCDu + static_cast<uint32_t>(variant) * 104729u};
                LowPass lp1, lp2;
                std::vector<float> s(count);
                for (size_t i = 0; i < s.size(); ++i) {
                    const float u = static_cast<float>(i) / static_cast<float>(s.size());
                    // The squared sine starts at zero and fades back towards it, so the noise has
                    // no click at either end. The cutoff peaks with it halfway, at 0.27.
                    const float env = std::sin(3.14159265f * u) * std::sin(3.14159265f * u);
                    const float cut = 0.02f + 0.25f * std::sin(3.14159265f * u);
                    s[i] = lp2(lp1(noise.Next(), cut), cut) * env;
                }
                return ToPcm(s, 0.6f);
            }};
}

Recipe ClickRecipe() {
    const size_t count = Samples(0.05f);
    return {"Click", count, [count] {
                std::vector<float> s(count);
                for (size_t i = 0; i < s.size(); ++i) {
                    const float t = static_cast<float>(i) / kSampleRate;
                    s[i] = std::sin(kTwoPi * 1800.0f * t) * std::exp(-t * 120.0f) +
                           0.5f * std::sin(kTwoPi * 900.0f * t) * std::exp(-t * 80.0f);
                }
                return ToPcm(s, 0.5f);
            }};
}

Recipe NotesRecipe(std::string name, std::vector<std::pair<float, float>> notes, float noteSeconds,
                   float brightness) {
    // Counted before the notes are moved into the closure, which leaves the parameter emptied.
    const size_t count = NotesSamples(notes.size(), noteSeconds);
    return {std::move(name), count, [notes = std::move(notes), noteSeconds, brightness] {
                return ToPcm(Notes(notes, noteSeconds, brightness), 0.7f);
            }};
}

Recipe ReviveRecipe() {
    // A rising major arpeggio.
    return NotesRecipe("Revive", {{392.0f, 0.8f}, {494.0f, 0.8f}, {587.0f, 0.9f}, {784.0f, 1.0f}},
                       0.11f, 0.6f);
}

Recipe RewardRecipe() {
    // Two bright chimes, coin-like.
    return NotesRecipe("Reward", {{988.0f, 0.8f}, {1319.0f, 1.0f}}, 0.08f, 0.9f);
}

AudioClip Make(const Recipe& r) {
    return AudioClip(r.name, kSampleRate, r.make());
}

}  // namespace

AudioClip Hit(int variant) {
    return Make(HitRecipe(variant));
}
AudioClip Whoosh(int variant) {
    return Make(WhooshRecipe(variant));
}
AudioClip Click() {
    return Make(ClickRecipe());
}
AudioClip Revive() {
    return Make(ReviveRecipe());
}
AudioClip Reward() {
    return Make(RewardRecipe());
}

const GameSounds& MakeGameSounds() {
    static GameSounds sounds;
    // click is set only after both lists are filled, so it marks the work as done and keeps a
    // second call from appending to them again.
    if (sounds.click)
        return sounds;
    // The pool name is passed separately and the recipe's own name is ignored, which lets one
    // recipe serve under another name.
    auto store = [](Recipe r, const std::string& name) {
        AudioClip* c = AudioClip::Shared(name);
        c->frequency = kSampleRate;
        c->SynthesiseOnFirstRead(r.count, std::move(r.make));
        return c;
    };
    for (int i = 0; i < 4; ++i)
        sounds.hits.push_back(store(HitRecipe(i), "Hit" + std::to_string(i)));
    for (int i = 0; i < 2; ++i)
        sounds.whooshes.push_back(store(WhooshRecipe(i), "Whoosh" + std::to_string(i)));
    sounds.click = store(ClickRecipe(), "Click");
    sounds.revive = store(ReviveRecipe(), "Revive");
    sounds.reward = store(RewardRecipe(), "Reward");
    // Variant 6 lies outside the 0 to 3 used for hits: its base is 120 + 25 * 6 = 270 Hz and it
    // lasts 0.40 s.
    sounds.enemyHit = store(HitRecipe(6), "EnemyHit");
    return sounds;
}

}  // namespace game::sounds
