#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <string>

namespace game {

/// Raises `OnEnter` once, the first time a collider with `_Tag` enters the trigger.
class OnTigger : public engine::Component {
public:
    std::string _Tag = "Enemy";
    engine::Action OnEnter;
    bool check = false;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
