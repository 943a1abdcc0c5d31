#include "game/arena/OnTigger.h"

namespace game {

void OnTigger::OnTriggerEnter(engine::Collider&) {}

}  // namespace game
