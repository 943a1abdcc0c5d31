#pragma once
// What one frame saves reaches the disk together when the frame ends: the saved state in one
// transaction (all or nothing), the reminder list written once. The runners hold one around
// each Engine::Step; a fresh folder's defaults, written by the first frame's starts, then
// take one sync instead of one per value.
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Preferences.h"

namespace engine {

struct FrameSaves {
    Preferences::Batch saves;
    LocalNotifications::Batch reminders;
};

}  // namespace engine
