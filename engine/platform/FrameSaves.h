#pragma once
// What one frame saves reaches the disk together when the frame ends: the saved state in one
// transaction (all or nothing), the reminder list written once. The runners hold one around
// each Engine::Step and around the first scene's load; a fresh folder's defaults, written
// back as the objects wake and start, then take one commit instead of one per value.
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Preferences.h"

namespace engine {

struct FrameSaves {
    Preferences::Batch saves;
    LocalNotifications::Batch reminders;
};

}  // namespace engine
