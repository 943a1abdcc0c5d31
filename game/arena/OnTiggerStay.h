#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <string>

namespace game {

/// Raises `OnStay` once, when colliders with `_Tag` have stayed in the trigger long enough.
class OnTiggerStay : public engine::Component {
public:
    std::string _Tag = "Enemy";
    float StayTime = 1.0f;
    engine::Action OnStay;
    float time = 1.0f;
    bool check = false;

    void OnTriggerStay(engine::Collider& other) override;
};

}  // namespace game
