#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {
class Camera;
class ParticleSystem;
}  // namespace engine

namespace engine::ui {
class RectTransform;
}  // namespace engine::ui

namespace game {

/// A hit burst played in the world and, at the same screen spot, in the UI layer.
class ParticleSystemScript : public engine::Component {
public:
    engine::ParticleSystem* particle = nullptr;
    engine::ParticleSystem* CanvasParticle = nullptr;
    engine::ui::RectTransform* RectCanvasParticle = nullptr;
    engine::Camera* MainCamera = nullptr;

    void Start() override;

    void PlayParticleAtPosition(glm::vec3 pos);

    /// Bursts played so far (tests and the bot's statistics read it).
    int playCount() const { return playCount_; }

private:
    int playCount_ = 0;
};

}  // namespace game
