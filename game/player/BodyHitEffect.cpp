#include "game/player/BodyHitEffect.h"

namespace game {

void BodyHitEffect::PlayEffect() {}
void FlashMaterials(engine::Renderer&, const std::string&, float, glm::vec4, glm::vec4,
                    const engine::tween::AnimationCurve&) {}

}  // namespace game
