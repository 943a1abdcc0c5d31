#pragma once
// Makes the game's sounds at start from simple oscillators and noise, so nothing is shipped
// or downloaded. Deterministic: the same call gives the same samples.
#include <vector>

namespace engine {

class AudioClip;

struct GameSounds {
    std::vector<AudioClip*> hits;  // several, one picked per landed blow
    std::vector<AudioClip*> whooshes;
    AudioClip* click = nullptr;
    AudioClip* revive = nullptr;
    AudioClip* reward = nullptr;
    AudioClip* enemyHit = nullptr;
};

namespace synth {

constexpr int kSampleRate = 22050;

AudioClip Hit(int variant);
AudioClip Whoosh(int variant);
AudioClip Click();
AudioClip Revive();
AudioClip Reward();

/// Fills the shared clips "Hit0".."Hit3", "Whoosh0", "Whoosh1", "Click", "Revive", "Reward",
/// "EnemyHit" (once; later calls return the same clips).
const GameSounds& MakeGameSounds();

}  // namespace synth
}  // namespace engine
