#include "game/arena/OnTiggerStay.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

namespace game {

void OnTiggerStay::OnTriggerStay(engine::Collider& other) {
    if (!other.gameObject().CompareTag(_Tag))
        return;
    // Starts at 1 and is never reset: with the defaults the first stay step fires.
    time += engine::Time::fixedDeltaTime;
    if (StayTime < time && !check) {
        OnStay.Invoke();
        check = true;
    }
}

}  // namespace game
