#pragma once
// A scene object: name, tag, an own active flag, a transform with parent and ordered
// children, and components. Its scene owns it. Visible (active in the hierarchy) means active
// itself and in all parents.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    explicit GameObject(std::string name_ = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene* GetScene() const { return scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool IsDestroyPending() const { return destroyPending_; }

    // Hierarchy shortcuts over the transform.
    GameObject* Parent() const;
    int ChildCount() const { return transform_.ChildCount(); }
    GameObject* GetChild(int index) const;
    GameObject* FindChild(std::string_view path) const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
        return out;
    }
    // This object first, then its children depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.Children())
            if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->Parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // In a pooled vector: a level build makes hundreds of these lists.
    using ComponentList = std::vector<std::unique_ptr<Component>, detail::PoolAllocator<std::unique_ptr<Component>>>;
    const ComponentList& Components() const { return components_; }

    // --- the loaded scenes ---
    // A new, empty object in the active scene (or under `parent`, in the parent's scene).
    static GameObject& Create(std::string name, Transform* parent = nullptr);
    // An empty text with room for `size` characters, from the name of an object gone before
    // when one is kept: a level build names its objects again and again, and a long name would
    // otherwise go to the heap each time.
    static std::string NameBuffer(std::size_t size);
    // The first active object of that name in the loaded scenes; a path "Canvas/Pause" starts
    // at a root object.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        ForEachLoadedObject([&](GameObject& o) {
            if (found || (!includeInactive && !o.activeInHierarchy_)) return;
            found = o.GetComponent<T>();
        });
        return found;
    }
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        ForEachLoadedObject([&](GameObject& o) {
            if (!includeInactive && !o.activeInHierarchy_) return;
            for (T* t : o.GetComponents<T>()) out.push_back(t);
        });
        return out;
    }
    // Destruction takes effect at the end of the frame (or after `delay` game seconds); until
    // then the object still answers.
    static void Destroy(GameObject* object, float delay = 0.0f);
    static void Destroy(Component* component, float delay = 0.0f);
    // Keeps a root object (and its children) across scene loads.
    static void DontDestroyOnLoad(GameObject& object);

    static void ForEachLoadedObject(const std::function<void(GameObject&)>& fn);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.Children()) child->GetGameObject().CollectInChildren<T>(out, includeInactive);
    }

    Transform transform_{*this};
    ComponentList components_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool dying_ = false;  // in the engine's destruction pass that is running now
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
