#pragma once
// The pause panel's hold on game time. A pause freezes time and keeps the scale it found;
// Resume gives that scale back, so resuming under the revive offer stays frozen and resuming
// in the final blow's slow motion stays slow. Whatever would set the scale meanwhile (the
// final blow ending) sets the one Resume gives back instead.
namespace game::GamePause {

void Pause();
void Resume();
bool IsPaused();
/// The time scale now, or while paused the one Resume brings back.
void SetTimeScale(float scale);
/// A new game scene starts unpaused.
void Reset();

}  // namespace game::GamePause
