/*
 * Plays the stored flash settings on a renderer, which must not be null.
 */
#include "game/player/HitEffect.h"

#include "game/player/BodyHitEffect.h"

namespace game {

void HitEffect::PlayEffect(engine::Renderer* skinnedMeshRenderer) {
    FlashMaterials(*skinnedMeshRenderer, ShaderProperty, Time, StartColor, EndColor, curve);
}

}  // namespace game
