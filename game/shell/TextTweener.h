#pragma once
#include "engine/core/Component.h"

namespace game {

/// Carried by labels in the scenes; it has no fields and does nothing.
class TextTweener : public engine::Component {};

}  // namespace game
