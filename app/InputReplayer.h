#pragma once
// Plays a recording back: delivers each frame's input through the entry points the platform
// uses, compares the fight's state hash where the recording has one, and the level results,
// and names the first frame and state part that differ.
#include "app/Recording.h"
#include "engine/core/Engine.h"

#include <optional>
#include <string>

namespace app {

class InputReplayer final : public engine::System {
public:
    explicit InputReplayer(const Recording& recording);
    ~InputReplayer() override;
    InputReplayer(const InputReplayer&) = delete;
    InputReplayer& operator=(const InputReplayer&) = delete;

    /// Sets the recorded screen; call once before the run starts.
    void Begin();
    /// Delivers the input recorded for the coming frame; call before each step.
    void Feed();
    /// A level's result line, decided in the frame just stepped.
    void Result(const std::string& line);
    /// After each step: checks that no result recorded for this frame was missed.
    void AfterFrame();
    /// Once finished: `unfinished` is the replay's line of a level still in play, compared
    /// with what the recording noted when it stopped.
    void Finish(const std::optional<std::string>& unfinished);
    /// Every recorded frame has been played.
    bool finished() const;
    /// One line naming the first difference; empty while the replay agrees.
    const std::string& divergence() const { return divergence_; }

    void Render() override;  // the state hash, at the end of the frame, as recorded

private:
    void Diverge(std::string line);

    const Recording& recording_;
    std::string divergence_;
    bool resultSeen_ = false;
};

}  // namespace app
