#pragma once
#include <functional>

namespace engine {
class Component;
}

namespace game {

/// Runs an action once after a delay, as a routine owned by `owner` (it dies with the
/// owner's scene object, keeps running while the owner is only disabled).
class WaitExtension {
public:
    static void Wait(engine::Component* owner, float delay, std::function<void()> action);
    static void WaitReal(engine::Component* owner, float delay, std::function<void()> action);
};

}  // namespace game
