/*
 * Plays a recording back into the running engine and keeps a line about the first difference it
 * finds. For each frame the caller runs Feed, the engine step (which calls Render to compare
 * hashes), Result if a level ended, and then AfterFrame; Finish closes the run. The recording's
 * maps are keyed by frame number, so the engine's frame count ties all these checks together.
 */
#include "app/InputReplayer.h"

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

namespace app {

// The recording is held by reference and must outlive this object.
InputReplayer::InputReplayer(const Recording& recording)
    : System(engine::SystemOrder::Record), recording_(recording) {
    engine::Engine::Get().AddSystem(this);
}

InputReplayer::~InputReplayer() {
    engine::Engine::Get().RemoveSystem(this);
}

void InputReplayer::Begin() {
    engine::Screen::size = glm::vec2(recording_.header.screen);
}

void InputReplayer::Feed() {
    using Kind = engine::InputEvent::Kind;
    // The step about to run raises the count, so the input wanted is one ahead: at count 41 this
    // delivers the events of frame 42.
    const auto it = recording_.inputs.find(engine::Time::frameCount + 1);
    if (it == recording_.inputs.end())
        return;
    engine::Engine& engine = engine::Engine::Get();
    for (const engine::InputEvent& e : it->second) {
        // The scale is worked out anew for each event, since a Resize earlier in the same frame
        // changes it for the pointer events that follow.
        const float scale = engine::ui::Canvas::DefaultScaleFactor(engine::Screen::size);
        switch (e.kind) {
            case Kind::Press:
            case Kind::Drag:
            case Kind::Release:
                // The cast relies on Press, Drag and Release having the same numeric values in
                // both enums.
                engine::ui::Ui().Send(
                    {static_cast<engine::PointerPhase>(e.kind), e.screen * scale, e.pointerId});
                break;
            case Kind::KeyDown:
            case Kind::KeyUp:
                engine::Input::SetKey(static_cast<engine::Key>(e.key), e.kind == Kind::KeyDown);
                break;
            case Kind::KeysReleased:
                engine::Input::Reset();
                break;
            case Kind::Pause:
            case Kind::Resume:
                engine.SetApplicationPaused(e.kind == Kind::Pause);
                break;
            case Kind::Resize:
                engine::Screen::size = e.screen;
                break;
        }
    }
}

// Only the first line is kept; later calls change nothing.
void InputReplayer::Diverge(std::string line) {
    if (divergence_.empty())
        divergence_ = std::move(line);
}

void InputReplayer::Render() {
    const int64_t frame = engine::Time::frameCount;
    // The flag is cleared during the step, before a result of this frame can arrive, and ahead of
    // the early return so that frames without a hash clear it too.
    resultSeen_ = false;
    const auto it = recording_.hashes.find(frame);
    if (it == recording_.hashes.end())
        return;
    const game::FightHash now = game::HashFight();
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != it->second[i]) {
            Diverge(fmt::format("replay diverged at frame {}: {} differ (recorded {}, replayed {})",
                                frame, game::FightPartName(static_cast<game::FightPart>(i)),
                                HashText(it->second[i]), HashText(now[i])));
            return;
        }
}

// The line must match the recorded one exactly, and on the same frame.
void InputReplayer::Result(const std::string& line) {
    const int64_t frame = engine::Time::frameCount;
    resultSeen_ = true;
    const auto it = recording_.results.find(frame);
    if (it == recording_.results.end())
        Diverge(
            fmt::format("replay diverged at frame {}: the level ended here ({}) but not in "
                        "the recording",
                        frame, line));
    else if (it->second != line)
        Diverge(
            fmt::format("replay diverged at frame {}: the result differs (recorded {}, "
                        "replayed {})",
                        frame, it->second, line));
}

void InputReplayer::AfterFrame() {
    if (finished())
        return;  // the last frame's lines are Finish's
    const int64_t frame = engine::Time::frameCount;
    const auto it = recording_.results.find(frame);
    if (it != recording_.results.end() && !resultSeen_)
        Diverge(
            fmt::format("replay diverged at frame {}: the recording's level ended here ({}) "
                        "but the replay's did not",
                        frame, it->second));
}

// The line of an unfinished level goes through Result, which also sets resultSeen_. The last check
// therefore fires only when the recording has a line for this frame and the replay produced none.
void InputReplayer::Finish(const std::optional<std::string>& unfinished) {
    // A run that died wrote no last word to compare with.
    if (!recording_.ended)
        return;
    if (!resultSeen_ && unfinished)
        Result(*unfinished);
    const int64_t frame = engine::Time::frameCount;
    const auto it = recording_.results.find(frame);
    if (it != recording_.results.end() && !resultSeen_)
        Diverge(
            fmt::format("replay diverged at frame {}: the recording ends with {} but the "
                        "replay has no level in play",
                        frame, it->second));
}

bool InputReplayer::finished() const {
    return engine::Time::frameCount >= recording_.lastFrame;
}

}  // namespace app
