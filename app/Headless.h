#pragma once
// The pieces of a run that every mode shares, and the headless run itself.
#include "app/Options.h"
#include "game/scenes/Scenes.h"

namespace app {

/// Frames a headless run steps when --frames is not given.
constexpr int kDefaultHeadlessFrames = 600;
constexpr float kFixedFrameSeconds = 1.0f / 60.0f;

/// Resolves and prepares the data folder, opens the preferences store and the reminder list
/// there. On failure prints one line naming the folder and the reason and returns false (the
/// program then exits 2: it never plays on unable to save).
bool OpenSavedState(const Options& options);
/// The exit code of a run that could not save its progress.
constexpr int kUnsavedExit = 2;
/// Writes what is pending and closes the store (its journal folded in), at the end of a run.
/// On failure prints "progress cannot be saved: <reason>" and returns false.
bool CloseSavedState();
/// What the command line asks of the scenes (developer aids).
game::SceneOptions SceneOptionsOf(const Options& options);
/// Prints the pending reminders, one line each; returns the exit code.
int ListNotifications();
/// Registers the scenes, loads the game scene, steps the frames at the fixed step. Returns the
/// exit code.
int RunHeadless(const Options& options);

class InputRecorder;
class InputReplayer;
class Session;

/// Steps `session` headless at the fixed step: at most `frames` frames (no limit when
/// negative), ending after the first level result when `stopAtResult`, and once the replayer
/// has played its recording or found a difference. Result lines go to the recorder and the
/// replayer, and to standard output when `print`.
void StepHeadless(Session& session, InputRecorder* recorder, InputReplayer* replayer, int frames,
                  bool stopAtResult, bool print);
/// When the run stops: notes (and prints) the line of a level still in play, and lets the
/// replayer compare it with the recording's last word.
void FinishHeadless(Session& session, InputRecorder* recorder, InputReplayer* replayer, bool print);

}  // namespace app
