#include "game/arena/MaterialRandom.h"

namespace game {

void MaterialRandom::Start() {}
void MaterialRandom::ChangeMat() {}
void MaterialRandom::Apply() {}

}  // namespace game
