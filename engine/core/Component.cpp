/*
 * Holds a component's enabled state and its calls by name, and hands timers and routines on to the
 * engine, which keeps the schedules. A name is looked up in the type's Operations table, and the
 * entry's kind decides between a direct call and a routine. Most calls need the owner to be set,
 * as they read the object's name or activity through it.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Hooks.h"
#include "engine/core/Log.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

const std::string& Component::Name() const { return owner_->name; }

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

bool Component::IsDestroyPending() const { return destroyPending_; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the checks below, so a change made before creation or under an inactive parent
    // is kept even though no hook runs.
    enabled_ = enabled;
    if (enabled) detail::MayHaveComeAlive();
    if (!created_ || destroyPending_ || !owner_->ActiveInHierarchy()) return;
    if (enabled && !enableNotified_) {
        // Set before the hook runs: if OnEnable disables its own component, the nested call sees
        // the flag and still delivers the matching OnDisable.
        enableNotified_ = true;
        detail::Guarded(*this, "OnEnable", [&] { OnEnable(); });
        Engine::Current().QueueStart(*this);
    } else if (!enabled && enableNotified_) {
        enableNotified_ = false;
        detail::Guarded(*this, "OnDisable", [&] { OnDisable(); });
    }
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // Drop namespaces and template arguments' noise: "game::TweenManager" is "TweenManager".
    std::size_t angle = name.find('<');
    // The search starts at the first '<', so a "::" inside template arguments cannot cut the name:
    // "game::Pool<engine::Camera>" gives "Pool<engine::Camera>".
    std::size_t colon = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

const OperationTable& Component::Operations() const {
    static const OperationTable empty;
    return empty;
}

bool Component::Call(std::string_view operation, const OpArg& arg) {
    const Operation* op = Operations().Find(operation);
    FAIL_IF_V(!op, false, Error,
              TypeName() + " on '" + Name() + "' has no operation named '" + std::string(operation) + "'");
    if (op->kind == OpKind::Routine) {
        // Started by name rather than from op, so StopRoutine with the same name can find it. The
        // argument is not passed to a routine.
        StartRoutine(operation);
        return true;
    }
    op->call(*this, arg);
    return true;
}

// The rate of -1 marks a single call; InvokeRepeating refuses such a value, so the two cannot be
// confused.
void Component::Invoke(std::string_view operation, float delay) { Engine::Current().Schedule(*this, operation, delay, -1.0f); }

void Component::InvokeRepeating(std::string_view operation, float delay, float rate) {
    // Written as a negation so that a NaN rate is refused along with zero and negative ones.
    FAIL_IF(!(rate > 0.0f), Error,
            TypeName() + "." + std::string(operation) + " cannot repeat every " + std::to_string(rate) +
                " seconds; refused");
    Engine::Current().Schedule(*this, operation, delay, rate);
}

void Component::CancelInvoke(std::string_view operation) { Engine::Current().Cancel(*this, operation); }
void Component::CancelInvoke() { Engine::Current().CancelAll(*this); }
bool Component::IsInvoking(std::string_view operation) const { return Engine::Current().IsScheduled(*this, operation); }
bool Component::IsInvoking() const { return Engine::Current().IsScheduled(*this); }

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Current().Start(*this, std::move(routine), {}); }

RoutineHandle Component::StartRoutine(std::string_view operation) {
    const Operation* op = Operations().Find(operation);
    FAIL_IF_V(!op || op->kind != OpKind::Routine, {}, Error,
              TypeName() + " on '" + Name() + "' has no routine named '" + std::string(operation) + "'");
    return Engine::Current().Start(*this, op->routine(*this), std::string(operation));
}

void Component::StopRoutine(const RoutineHandle& routine) { Engine::Current().Stop(routine); }
void Component::StopRoutine(std::string_view operation) { Engine::Current().StopByName(*this, operation); }
void Component::StopAllRoutines() { Engine::Current().StopAll(*this); }

void Component::LeavesOut(Step step) {
    // Each step is one bit, so leaving out update (2) and late update (4) gives 6. The base hooks
    // call this, so an override that calls its base hook marks its own step as left out too.
    if (leftOut_ & step) return;
    // The passes skip it from now on; the lists lose it at their next rebuild (a component made
    // or gone), rather than being rebuilt for each one a level's copies turn out to leave out.
    leftOut_ |= step;
}

}  // namespace engine
