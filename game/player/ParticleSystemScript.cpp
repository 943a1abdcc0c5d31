/*
 * Moves one particle burst to a world position and a second, optional one to the matching place on
 * the canvas. Start looks up both components, so it must run before the first burst.
 */
#include "game/player/ParticleSystemScript.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/player/detail/PlayerEngine.h"

namespace game {

void ParticleSystemScript::Start() {
    particle = GetComponent<engine::ParticleSystem>();
    RectCanvasParticle =
        CanvasParticle ? CanvasParticle->gameObject().GetComponent<engine::ui::RectTransform>()
                       : nullptr;
}

void ParticleSystemScript::PlayParticleAtPosition(glm::vec3 pos) {
    ++playCount_;
    transform().SetPosition(pos);
    if (MainCamera && RectCanvasParticle) {
        const glm::vec3 v = MainCamera->WorldToViewportPoint(pos);
        // Equal anchors pin the rect to one point, the hit's viewport position.
        RectCanvasParticle->anchorMin = RectCanvasParticle->anchorMax = glm::vec2{v.x, v.y};
    }
    detail::PlayParticle(particle);
    detail::PlayParticle(CanvasParticle);
}

}  // namespace game
