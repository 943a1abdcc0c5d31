#include "game/player/HitEffect.h"

namespace game {

void HitEffect::PlayEffect(engine::Renderer*) {}

}  // namespace game
