#pragma once
// Timed routines: C++20 coroutines owned by a component. A routine runs at once up to its
// first wait when started, then the main loop resumes it when its wait is over (after the
// frame's updates, or at the end of the frame for WaitForEndOfFrame). It ends with its owner:
// a routine whose owner is destroyed, or whose owner's object is deactivated, never resumes.
//
//     Routine Blink() {
//         co_await WaitForSeconds{0.5f};
//         co_await NextFrame{};
//         co_await OtherRoutine();   // runs a nested routine to its end
//     }
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Operations.h"
#include "engine/core/Pool.h"

namespace engine {

class Component;
struct LifeToken;
struct RoutineState;

// A load, a request or anything else that finishes later; routines can wait on one.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;
    bool IsDone() const { return done_; }
    float Progress() const { return progress_; }
    // A held load stops short of switching scenes until this is set again.
    bool allowSceneActivation = true;

    void SetProgress(float p) { progress_ = p; }
    void Complete() {
        done_ = true;
        progress_ = 1.0f;
    }

private:
    bool done_ = false;
    float progress_ = 0.0f;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> parent;  // the routine that awaits this one, if nested

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come and go with every wait a component starts: they share the engine's
        // pools with the objects instead of going to the heap each time.
        static void* operator new(std::size_t bytes) { return detail::PoolAllocate(bytes); }
        static void operator delete(void* p, std::size_t bytes) noexcept { detail::PoolFree(p, bytes); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(h_); }
    Handle RawHandle() const { return h_; }

    // Awaiting a routine runs it as a nested step of the awaiting routine.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle h_;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Condition, Async };

// The running routine, shared by the engine and the handles to it.
struct RoutineState {
    Component* owner = nullptr;
    std::shared_ptr<LifeToken> ownerToken;
    std::string name;  // set when started by name, so it can be stopped by name
    Routine root;
    std::coroutine_handle<> leaf;  // the innermost nested routine, which is the one waiting

    WaitKind wait = WaitKind::None;
    double until = 0.0;        // game or real time for the timed waits
    std::int64_t waitFrame = 0;  // frame in which the wait began
    std::uint64_t waitEpoch = 0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> operation;

    bool done = false;
    bool stopped = false;
    bool running = false;
};

// Handle of a started routine: empty when nothing was started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool Empty() const { return !state_; }
    explicit operator bool() const { return !Empty(); }
    // True until it has run to its end or been stopped.
    bool IsRunning() const { return state_ && !state_->done && !state_->stopped; }
    bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }
    const std::shared_ptr<RoutineState>& State() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

// --- waits -----------------------------------------------------------------------------

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Game seconds: stands still while the time scale is 0.
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Real seconds: unaffected by the time scale.
struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// The waits below are written `co_await Wait...{...}`, a temporary. GCC 12 can destroy such a
// temporary twice, so every wait holds only trivially destructible members and hands what it
// must keep (the condition, the operation) to the routine's state when it suspends.

void SetWaitCondition(Routine::Handle h, std::function<bool()> condition);

// Checked once a frame after the updates; resumes on the first frame it holds. Takes a lambda
// that captures plain pointers or references.
template <class F>
struct WaitUntil {
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitUntil takes a lambda capturing pointers or references only (see above)");
    F condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { SetWaitCondition(h, condition); }
    void await_resume() const noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// Waits until the operation is done; the routine keeps it alive meanwhile.
struct WaitFor {
    AsyncOperation* operation = nullptr;
    WaitFor(const std::shared_ptr<AsyncOperation>& op) : operation(op.get()) {}
    template <class T>
    WaitFor(const std::shared_ptr<T>& op) : operation(op.get()) {}
    bool await_ready() const noexcept { return !operation || operation->IsDone(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

template <class T>
OperationTable& OperationTable::AddRoutine(std::string name, Routine (T::*fn)()) {
    Operation op;
    op.kind = OpKind::Routine;
    op.routine = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
    return Put(std::move(name), std::move(op));
}

}  // namespace engine
