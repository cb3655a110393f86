/*
 * Passes control between nested routines and records what a suspended one waits for. Awaiting a
 * routine hands it the shared RoutineState and makes it the leaf; when it ends, the leaf goes back
 * to its parent, which continues at once. The waits suspend through BeginWait, which stamps the
 * state, and then add their deadline, condition or operation. The outermost routine must have its
 * state pointer set before its first wait.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& child = h_.promise();
    child.parent = parent;
    child.state = parent.promise().state;
    if (child.state) child.state->leaf = h_;
    return h_;  // run the nested routine now, up to its first wait
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.parent) {
        if (p.state) p.state->leaf = p.parent;
        return p.parent;
    }
    // The outermost routine has ended: its frame stays suspended until its Routine destroys it,
    // and control returns to whoever resumed it.
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

// Nothing is passed on, so a routine awaiting a failed one carries on as if it had finished.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine failed: ") + e.what());
    } catch (...) {
        Log::Error("A routine failed");
    }
    // The routine ends; its frame is at its final point now.
}

namespace {

RoutineState& StateOf(Routine::Handle h) { return *h.promise().state; }

void BeginWait(Routine::Handle h, WaitKind kind) {
    RoutineState& s = StateOf(h);
    Engine& e = Engine::Current();
    s.wait = kind;
    s.waitFrame = e.GetClock().frameCount;
    s.waitEpoch = e.RoutineEpoch();
}

}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const { BeginWait(h, WaitKind::NextFrame); }

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::GameSeconds);
    // At game time 10.0, a wait of 0.5 seconds ends at 10.5.
    StateOf(h).until = Engine::Current().GetClock().time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::RealSeconds);
    StateOf(h).until = Engine::Current().GetClock().realtime + seconds;
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const { BeginWait(h, WaitKind::EndOfFrame); }

void SetWaitCondition(Routine::Handle h, std::function<bool()> condition) {
    BeginWait(h, WaitKind::Condition);
    StateOf(h).condition = std::move(condition);
}

void WaitFor::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::Async);
    // await_ready has already let a null operation through without suspending; this one must be
    // owned by a shared_ptr.
    StateOf(h).operation = operation->shared_from_this();
}

}  // namespace engine
