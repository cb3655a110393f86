#pragma once
// The engine's input stage. Events queue up between frames (from the window, from scripted
// sources, from tests); at the start of each frame the system applies them in order and keeps
// the state game code reads through `Input`: held buttons and keys, and what went down or up
// during the frame. A press and a release that both arrive between two frames give a frame
// where the button went down and up and is not held, so no tap is ever lost.
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputEvent.h"
#include "engine/input/StickPointer.h"

union SDL_Event;

namespace engine {

// Sees what each input stage took, for a recording of the run.
class InputObserver {
public:
    virtual ~InputObserver() = default;
    // At the end of the stage: its time, and every event it took in order with its final time,
    // the ones it dropped as duplicates or key repeats too (they still move the pointer), so a
    // replay that feeds the same list gets the same state.
    virtual void InputTaken(const InputTime& now, std::span<const InputEvent> events) = 0;
};

// The window system's own clock of its events (X11 stamps each one in milliseconds of the
// server's clock when the device reported it), placed on the engine's real time. SDL's own stamp
// is only when the event was taken from the queue, once a frame, which at 20 frames a second
// moves a flick's ends by up to 50 ms. The two clocks differ by an offset that the earliest
// event seen gives best (an event is never taken before it happened), so the offset is the
// smallest gap seen; a jump of minutes (a server restart) starts it afresh, and the 32-bit
// milliseconds wrap every 49 days.
//
// The events of one frame are taken in one go, so every one of them is observed before any is
// placed: the newest gives the smallest gap, and the older ones keep their spacing.
class ServerEventClock {
public:
    // `serverMs` is an event's stamp; `nowSeconds` the engine's real time as it was taken.
    void Observe(std::uint32_t serverMs, double nowSeconds);
    // An observed stamp in engine seconds.
    double Place(std::uint32_t serverMs) const;
    double ToEngineTime(std::uint32_t serverMs, double nowSeconds) {
        Observe(serverMs, nowSeconds);
        return Place(serverMs);
    }

private:
    double Unwrapped(std::uint32_t serverMs) const;

    bool anchored_ = false;
    double offsetMs_ = 0.0;
    std::uint32_t lastServerMs_ = 0;
    std::uint64_t wraps_ = 0;
};

class InputSystem : public EngineSystem {
public:
    // Registers itself on the engine; create it before the UI system, whose pointer dispatch
    // reads the state this one latches.
    explicit InputSystem(Engine& engine = Engine::Current());
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The input system of this process, if one exists.
    static InputSystem* CurrentOrNull();

    SystemOrder Order() const override { return SystemOrder::Input; }
    void PollInput() override;

    // Sources are polled every frame after the queued events.
    void AddSource(std::shared_ptr<InputSource> source);
    void RemoveSource(const InputSource* source);
    // Delivered at the next frame's input stage.
    void Queue(const InputEvent& event);
    // Translates one SDL event of the window (mouse, touch, keys, window size and focus),
    // timed by the window system's stamp of when it happened where it gives one (X11), else by
    // SDL's own stamp.
    void HandleSdlEvent(const SDL_Event& event);
    // When an SDL event happened, in real seconds on the engine's clock.
    double SdlEventTime(const SDL_Event& event) const;
    // Releases everything held (the window lost focus: the matching releases will not come).
    void ReleaseAll();
    // One observer at a time (null for none); it must outlive the system or be taken away.
    void SetObserver(InputObserver* observer) { observer_ = observer; }

    // --- the state of this frame ---
    bool ButtonDown(int button) const { return Valid(button) && down_[button]; }
    bool ButtonUp(int button) const { return Valid(button) && up_[button]; }
    bool ButtonHeld(int button) const { return Valid(button) && held_[button]; }
    Vector2 PointerPosition() const { return position_; }
    // Where the primary pointer went down this frame (a phone's touch-down point), even when
    // it moved on before the frame ended; otherwise the pointer's position.
    Vector2 PressPosition() const { return down_[0] ? pressPosition_ : position_; }
    Vector2 ScrollDelta() const { return scroll_; }
    bool KeyDown(KeyCode key) const { return keysDown_.contains(key); }
    bool KeyUp(KeyCode key) const { return keysUp_.contains(key); }
    bool KeyHeld(KeyCode key) const { return keysHeld_.contains(key); }
    bool AnyKeyDown() const { return !keysDown_.empty(); }
    // The pointer and wheel events applied this frame, in order, without duplicates (a press
    // while already held is dropped), each with its time; the UI replays them to find clicks
    // and drags, the ball to follow a swipe between frames.
    const std::vector<InputEvent>& FrameEvents() const { return frameEvents_; }
    // Counts the input stages run, so a reader can tell a new frame's events from old ones.
    std::uint64_t FrameSerial() const { return serial_; }

    // --- game controllers ---
    // Every connected pad counts; the one used last (a button, or a stick pushed well out)
    // leads: its sticks are read, it rumbles. A pad's D-pad and left stick are also the arrow
    // keys, A is Return and B is Escape, so whatever answers the keyboard answers a pad.
    // Went down this frame on any pad.
    bool PadButtonDown(PadButton b) const { return padDown_[Index(b)]; }
    bool PadButtonUp(PadButton b) const { return padUp_[Index(b)]; }
    // Held on the leading pad.
    bool PadButtonHeld(PadButton b) const;
    // The leading pad's axis, 0 with no pad.
    float PadAxisValue(PadAxis a) const;
    // The leading pad's id, -1 with none connected.
    int LeadPad() const { return lead_; }
    int PadCount() const { return static_cast<int>(pads_.size()); }
    // The leading pad's right stick as a pointer (see StickPointer); the game sets where it
    // presses and its speed.
    StickPointer& Stick() { return stick_; }
    const StickPointer& Stick() const { return stick_; }

private:
    static bool Valid(int button) { return button >= 0 && button < kPointerButtons; }
    static int Index(PadButton b) { return static_cast<int>(b); }
    void Apply(const InputEvent& e);
    void ApplyPad(const InputEvent& e);
    // Events made from others (a pad button's key, the stick's pointer): applied at once and
    // not handed to the observer, so a replay that feeds the recorded events makes them again.
    void ApplyMade(double time);
    struct Pad {
        int id = -1;
        bool held[kPadButtons] = {};
        float axis[kPadAxes] = {};
        int leftStickKey = 0;  // the arrow key the left stick holds down, if any
    };
    Pad* FindPad(int id);
    void Lead(int id, double time);

    Engine* engine_;
    InputObserver* observer_ = nullptr;
    std::vector<std::shared_ptr<InputSource>> sources_;
    std::vector<std::shared_ptr<InputSource>> pollSources_;  // the sources of the poll in progress
    std::vector<InputEvent> pending_;
    std::vector<InputEvent> scratch_;
    std::vector<InputEvent> frameEvents_;

    bool held_[kPointerButtons] = {};
    bool down_[kPointerButtons] = {};
    bool up_[kPointerButtons] = {};
    Vector2 position_{};
    Vector2 pressPosition_{};
    Vector2 scroll_{};
    double lastPoll_ = 0.0;  // the previous input stage's time: no event is stamped before it
    std::unordered_set<KeyCode> keysHeld_;
    std::unordered_set<KeyCode> keysDown_;
    std::unordered_set<KeyCode> keysUp_;
    std::uint64_t serial_ = 0;

    std::vector<Pad> pads_;  // in the order they were last used, the leading one last
    int lead_ = -1;
    bool padDown_[kPadButtons] = {};
    bool padUp_[kPadButtons] = {};
    StickPointer stick_;
    std::vector<InputEvent> made_;

    // SDL translation: the finger that is the primary pointer, if any.
    bool fingerActive_ = false;
    std::int64_t finger_ = 0;
    // The window system's stamp of the event SDL is about to report (the system's own message
    // comes just before SDL's event for it), in engine seconds; negative when there is none.
    ServerEventClock serverClock_;
    bool serverStamped_ = false;
    std::uint32_t serverStamp_ = 0;
    // The queued events that carry the window system's stamp: placed on the engine's clock
    // at the input stage, once the whole batch has been seen.
    struct Stamp {
        std::size_t index;  // into pending_
        std::uint32_t serverMs;
    };
    std::vector<Stamp> pendingStamps_;
};

}  // namespace engine
