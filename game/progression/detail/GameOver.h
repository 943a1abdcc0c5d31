#pragma once

namespace game::detail {

/// Opens the results screen on a loss (the level results' game-over screen).
void ShowGameOver();

}  // namespace game::detail
