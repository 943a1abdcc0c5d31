#pragma once
#include "engine/core/Component.h"

namespace game {

/// Developer aid: keys 0, 9, 8, 7 set the game time scale to 0, 0.1, 0.5, 1 while held.
class PauseOnKey : public engine::Component {
public:
    void Update() override;
};

}  // namespace game
