#pragma once
// Mixed into a component that answers clip events:
//   class CombatScript : public engine::Component, public engine::AnimationEventReceiver {
//       CombatScript() { RegisterAnimationEvent("HitEvent", [this] { HitEvent(); }); }
//   };
// The animator sends each event to every receiver on its own scene object.
#include "engine/anim/AnimationClip.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;

    /// Runs the handler registered under the event's name; false when there is none.
    bool ReceiveAnimationEvent(const AnimationEvent& e);
    bool HandlesAnimationEvent(const std::string& name) const;

protected:
    void RegisterAnimationEvent(const std::string& name, std::function<void()> fn);
    void RegisterAnimationEvent(const std::string& name,
                                std::function<void(const AnimationEvent&)> fn);

private:
    std::unordered_map<std::string, std::function<void(const AnimationEvent&)>> handlers_;
};

}  // namespace engine
