#pragma once
// One findable component of type T per scene: asking for it finds the one there is, or makes
// one on the spot on a new object named after the type. The object goes with its scene.
#include "engine/core/Core.h"

namespace game {

template <class T>
class SceneSingleton : public engine::Component {
public:
    static T* instance() {
        if (T* live = _instance.Get()) return live;
        _instance = engine::GameObject::FindObjectOfType<T>(true);
        if (!_instance) {
            engine::GameObject& object = engine::GameObject::Create("SceneSingleton");
            T& component = object.AddComponent<T>();
            object.name = component.TypeName();
            _instance = &component;
        }
        return _instance.Get();
    }
    static bool HasInstance() { return static_cast<bool>(_instance); }
    static bool IsDestroyed() { return !_instance; }

    // Derived types that have their own OnDestroy call this one too.
    void OnDestroy() override {
        onDestruction();
        _instance.Reset();
    }
    void OnApplicationQuit() override {
        onDestruction();
        _instance.Reset();
    }

protected:
    virtual void onDestruction() { StopAllRoutines(); }

private:
    static inline engine::Handle<T> _instance;
};

}  // namespace game
