/*
 * Gives ShowGameOver an empty body, so calling it does nothing.
 */
#include "game/progression/detail/GameOver.h"

namespace game::detail {

void ShowGameOver() {}

}  // namespace game::detail
