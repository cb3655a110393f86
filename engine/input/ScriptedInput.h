#pragma once
// Input from a script, for headless runs (tests, the scenario runner, the bot): pointer
// presses, moves and releases and key presses, each at a time or on a frame. Times and frames
// count from the first frame the script is polled on (time 0, frame 0); time is real time, so
// a script goes on while the game is paused. Everything due by a frame is delivered at that
// frame's input stage in the order it was added, so several steps between two frames still
// give the right edges (a press and release in one frame is a tap).
#include <cstddef>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class ScriptedInput : public InputSource {
public:
    // --- at a time, in seconds ---
    ScriptedInput& PressAt(double seconds, Vector2 position, int button = 0);
    ScriptedInput& MoveAt(double seconds, Vector2 position);
    ScriptedInput& ReleaseAt(double seconds, Vector2 position, int button = 0);
    // Press and release at the same moment: one frame where the pointer went down and up.
    ScriptedInput& TapAt(double seconds, Vector2 position);
    // Press at `from`, `steps` even moves to `to` over `duration`, release at `to`.
    ScriptedInput& SwipeAt(double seconds, Vector2 from, Vector2 to, double duration, int steps = 8);
    ScriptedInput& KeyDownAt(double seconds, KeyCode key);
    ScriptedInput& KeyUpAt(double seconds, KeyCode key);
    // Down and up at the same moment.
    ScriptedInput& KeyAt(double seconds, KeyCode key);
    ScriptedInput& WheelAt(double seconds, Vector2 notches);

    // --- on a frame ---
    ScriptedInput& PressOnFrame(long long frame, Vector2 position, int button = 0);
    ScriptedInput& MoveOnFrame(long long frame, Vector2 position);
    ScriptedInput& ReleaseOnFrame(long long frame, Vector2 position, int button = 0);
    ScriptedInput& KeyOnFrame(long long frame, KeyCode key);

    // Any step, timed or on a frame.
    ScriptedInput& AddAt(double seconds, const InputEvent& event);
    ScriptedInput& AddOnFrame(long long frame, const InputEvent& event);

    bool Finished() const { return delivered_ == total_; }
    std::size_t PendingSteps() const { return total_ - delivered_; }

    void Poll(const InputTime& now, std::vector<InputEvent>& out) override;

private:
    struct Step {
        bool byFrame = false;
        double seconds = 0.0;
        long long frame = 0;
        InputEvent event;
        bool delivered = false;
    };
    std::vector<Step> steps_;
    std::size_t delivered_ = 0;
    std::size_t total_ = 0;
    bool started_ = false;
    InputTime origin_;
};

}  // namespace engine
