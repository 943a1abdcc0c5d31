#pragma once
// Makes the game's sounds from the engine's synthesiser, so nothing is shipped or
// downloaded. Deterministic: the same call gives the same samples.
#include <vector>

namespace engine {
class AudioClip;
}

namespace game {

struct GameSounds {
    std::vector<engine::AudioClip*> hits;  // several, one picked per landed blow
    std::vector<engine::AudioClip*> whooshes;
    engine::AudioClip* click = nullptr;
    engine::AudioClip* revive = nullptr;
    engine::AudioClip* reward = nullptr;
    engine::AudioClip* enemyHit = nullptr;
};

namespace sounds {

engine::AudioClip Hit(int variant);
engine::AudioClip Whoosh(int variant);
engine::AudioClip Click();
engine::AudioClip Revive();
engine::AudioClip Reward();

/// Fills the shared clips "Hit0".."Hit3", "Whoosh0", "Whoosh1", "Click", "Revive", "Reward",
/// "EnemyHit" (once; later calls return the same clips). Each is as long as its maker's at
/// once, and its samples are the maker's, made when first read.
const GameSounds& MakeGameSounds();

}  // namespace sounds
}  // namespace game
