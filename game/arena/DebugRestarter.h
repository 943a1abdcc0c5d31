#pragma once
#include "engine/core/Component.h"

namespace game {

/// Developer aid: reloads the active scene (a button calls OnRestart).
class DebugRestarter : public engine::Component {
public:
    void OnRestart();
};

}  // namespace game
