#include "game/arena/OnTiggerStay.h"

namespace game {

void OnTiggerStay::OnTriggerStay(engine::Collider&) {}

}  // namespace game
