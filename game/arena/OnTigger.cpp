/*
 * Latches `check` after the first matching enter, so later ones raise nothing while it stays set.
 */
#include "game/arena/OnTigger.h"

#include "engine/physics/Collider.h"

namespace game {

void OnTigger::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag(_Tag) && !check) {
        OnEnter.Invoke();
        check = true;
    }
}

}  // namespace game
