/*
 * Animates a material colour through callbacks that hold a raw material pointer and their own copy
 * of the property name.
 */
#include "engine/render/MaterialTween.h"

#include "engine/render/Material.h"

namespace engine::tween {

Tween Color(Material& material, const std::string& property, glm::vec4 end, float durationSeconds) {
    Material* m = &material;
    return To([m, property] { return m->GetColor(property); },
              [m, property](const glm::vec4& c) { m->SetColor(property, c); }, end, durationSeconds)
        .SetTarget(m);
}

}  // namespace engine::tween
