#include "game/arena/PauseOnKey.h"

namespace game {

void PauseOnKey::Update() {}

}  // namespace game
