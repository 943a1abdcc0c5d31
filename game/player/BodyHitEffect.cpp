/*
 * Each material of the renderer gets its own colour tween, linked to the renderer's object, and
 * PlayEffect feeds it the component's settings.
 */
#include "game/player/BodyHitEffect.h"

#include "engine/anim/FloatVariable.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialTween.h"
#include "engine/render/Renderer.h"

namespace game {

void FlashMaterials(engine::Renderer& renderer, const std::string& property, float seconds,
                    glm::vec4 start, glm::vec4 end, const engine::tween::AnimationCurve& curve) {
    for (engine::Material* m : renderer.materials()) {
        // Set first so that a flash begins at the start colour, even if an earlier one left the
        // property midway.
        m->SetColor(property, start);
        engine::tween::Color(*m, property, end, seconds)
            .SetEase(curve)
            .SetLink(&renderer.gameObject())
            .OnComplete([m, property, start] { m->SetColor(property, start); });
    }
}

void BodyHitEffect::PlayEffect() {
    FlashMaterials(*skinnedMeshRenderer, ShaderProperty, Time ? Time->Value : 0.0f, StartColor,
                   skinEmissionColor, curve);
}

}  // namespace game
