#pragma once
// Tweens of material properties. The tween kit knows no materials, so the overload that
// takes one lives with them.
#include "engine/tween/Tweens.h"

#include <glm/vec4.hpp>

#include <string>

namespace engine {
class Material;
}

namespace engine::tween {

/// The colour property `property` of `material` (target: the material). A renderer's own
/// material dies with its renderer: SetLink the tween to the renderer's object.
Tween Color(Material& material, const std::string& property, glm::vec4 end, float durationSeconds);

}  // namespace engine::tween
