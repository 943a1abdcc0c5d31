#include "game/arena/CreateFloors.h"

namespace game {

void CreateFloors::Create() {}

}  // namespace game
