#pragma once
// A component: behaviour attached to a scene object. Its hooks run in this order over its
// life: OnCreate (at once when the object is built or copied, after the whole build exists),
// OnEnable, OnStart (once, before its first frame, when it is active and enabled), then each
// physics step OnFixedUpdate and the contact reports, each frame OnUpdate, OnLateUpdate and
// OnGUI; OnDisable / OnDestroy at the end. Application pause, resume and quit reach every
// component of the loaded scenes.
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/core/Operations.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object is active itself and in all parents.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return started_; }
    // True from the call that destroys it (or its object) until it is gone.
    bool IsDestroyPending() const;

    // The type's name, for logs and for objects named after their component.
    virtual std::string TypeName() const;

    // --- lifecycle hooks ---
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The per-step hooks a type leaves out tell the engine so on their first call, and the
    // engine calls them no more: a scene's hundreds of components cost nothing in the steps
    // they do not take part in.
    virtual void OnFixedUpdate() { LeavesOut(kFixedStep); }
    virtual void OnUpdate() { LeavesOut(kUpdateStep); }
    virtual void OnLateUpdate() { LeavesOut(kLateStep); }
    virtual void OnGUI() { LeavesOut(kGuiStep); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnTriggerEnter(Collider& other) { (void)other; }

    // --- operations by name ---
    // The type's table of named operations; types that are called by name override it.
    virtual const OperationTable& Operations() const;
    // Calls a named operation now (a button click, a toggle). False, with a log line, when the
    // type has no such operation.
    bool Call(std::string_view operation, const OpArg& arg = {});

    // Scheduled calls, in game seconds. A delay of 0 runs at the next scheduling pass.
    void Invoke(std::string_view operation, float delay);
    void InvokeRepeating(std::string_view operation, float delay, float rate);
    void CancelInvoke(std::string_view operation);  // every pending call of that name
    void CancelInvoke();
    bool IsInvoking(std::string_view operation) const;
    bool IsInvoking() const;

    // Timed routines.
    RoutineHandle StartRoutine(Routine routine);
    RoutineHandle StartRoutine(std::string_view operation);
    void StopRoutine(const RoutineHandle& routine);
    void StopRoutine(std::string_view operation);  // those started by that name
    void StopAllRoutines();

    // Conveniences over the object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

private:
    friend class GameObject;
    friend class Engine;
    enum Step : unsigned char { kFixedStep = 1, kUpdateStep = 2, kLateStep = 4, kGuiStep = 8 };
    void LeavesOut(Step step);
    GameObject* owner_ = nullptr;
    unsigned char leftOut_ = 0;  // the steps of its type that do nothing
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable has run without a matching OnDisable
    bool destroyPending_ = false;
    bool startQueued_ = false;
    // Where the engine's registry holds it, so leaving it costs no search of every component
    // (a level's rebuild lets go of hundreds); none while unregistered.
    std::size_t registrySlot_ = static_cast<std::size_t>(-1);
};

}  // namespace engine
