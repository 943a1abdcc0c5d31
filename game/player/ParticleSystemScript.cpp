#include "game/player/ParticleSystemScript.h"

namespace game {

void ParticleSystemScript::Start() {}
void ParticleSystemScript::PlayParticleAtPosition(glm::vec3) {
    ++playCount_;
}

}  // namespace game
