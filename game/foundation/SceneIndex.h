#pragma once
// Build indices of the game's scenes. Components load scenes by index, so the numbers live
// below them; game/scenes registers the builders under the same numbers.

namespace game {

constexpr int kLoadingSceneIndex = 0;
constexpr int kGameSceneIndex = 1;

}  // namespace game
