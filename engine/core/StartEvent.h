#pragma once
// Raises `onStart` when its scene starts: how a scene calls an operation at its start
// (the loading screen's first load) without a component of its own for it.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

class StartEvent : public Component {
public:
    Action onStart;

    void Start() override { onStart.Invoke(); }
};

}  // namespace engine
