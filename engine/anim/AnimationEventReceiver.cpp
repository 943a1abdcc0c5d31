/*
 * Keeps one callable per event name and runs the matching one when an event arrives; registering a
 * name again replaces its earlier callable.
 */
#include "engine/anim/AnimationEventReceiver.h"

namespace engine {

bool AnimationEventReceiver::ReceiveAnimationEvent(const AnimationEvent& e) {
    auto it = handlers_.find(e.functionName);
    if (it == handlers_.end())
        return false;
    auto fn = it->second;  // copy: the handler may register others
    fn(e);
    return true;
}

bool AnimationEventReceiver::HandlesAnimationEvent(const std::string& name) const {
    return handlers_.count(name) != 0;
}

void AnimationEventReceiver::RegisterAnimationEvent(const std::string& name,
                                                    std::function<void()> fn) {
    // Wrapped to take and drop the event, so both kinds of handler share one map and one call
    // path.
    handlers_[name] = [fn = std::move(fn)](const AnimationEvent&) { fn(); };
}

void AnimationEventReceiver::RegisterAnimationEvent(const std::string& name,
                                                    std::function<void(const AnimationEvent&)> fn) {
    handlers_[name] = std::move(fn);
}

}  // namespace engine
