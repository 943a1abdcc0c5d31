/*
 * Writes one global shader vector, so with several instances the last to update wins.
 */
#include "game/arena/ShaderInteractor.h"

#include "engine/core/Transform.h"
#include "engine/render/ComputeShader.h"

namespace game {

void ShaderInteractor::Update() {
    engine::ShaderGlobals::SetVector("_PositionMoving", glm::vec4(transform().position(), 0.0f));
}

}  // namespace game
