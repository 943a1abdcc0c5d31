#pragma once

namespace app {

/// The game's panels of the developer overlay (F1): the director's table, the player's
/// flags, the combo and meters.
void RegisterGamePanels();

}  // namespace app
