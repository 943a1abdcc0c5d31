/*
 * Delays a callback by starting a coroutine on the owner that waits and then calls it; the two
 * variants differ only in the kind of wait.
 */
#include "game/foundation/WaitExtension.h"

#include "engine/core/Assert.h"
#include "engine/core/Component.h"

namespace game {
namespace {

// Parameters are taken by value so they live in the coroutine's frame; a reference could dangle
// once Wait has returned.
engine::Routine WaitThen(float delay, std::function<void()> action) {
    co_await engine::WaitForSeconds{delay};
    action();
}

engine::Routine WaitRealThen(float delay, std::function<void()> action) {
    co_await engine::WaitForSecondsRealtime{delay};
    action();
}

}  // namespace

void WaitExtension::Wait(engine::Component* owner, float delay, std::function<void()> action) {
    RB_ASSERT(owner != nullptr, "Wait needs an owner");
    owner->StartRoutine(WaitThen(delay, std::move(action)));
}

void WaitExtension::WaitReal(engine::Component* owner, float delay, std::function<void()> action) {
    RB_ASSERT(owner != nullptr, "WaitReal needs an owner");
    owner->StartRoutine(WaitRealThen(delay, std::move(action)));
}

}  // namespace game
