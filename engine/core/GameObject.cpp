#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Hooks.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Names too long for a string's own small buffer, kept from objects that are gone. A fixed
// number with room reserved from the start, so keeping one never grows the list; never freed,
// as objects are still let go of during the program's exit.
constexpr std::size_t kKeptNames = 64;
std::vector<std::string>& KeptNames() {
    static std::vector<std::string>* kept = [] {
        auto* v = new std::vector<std::string>();
        v->reserve(kKeptNames);
        return v;
    }();
    return *kept;
}
}  // namespace

GameObject::GameObject(std::string name_) : name(std::move(name_)) {}

// Unlinking and the hooks happen in the engine's destruction pass; by now the whole tree is
// going, so nothing here touches parents or children.
GameObject::~GameObject() {
    std::vector<std::string>& kept = KeptNames();
    if (name.capacity() <= std::string().capacity()) return;
    if (kept.size() < kKeptNames) {
        kept.push_back(std::move(name));
        return;
    }
    // As many kept: a larger one takes the place of the smallest.
    auto smallest = std::min_element(kept.begin(), kept.end(),
                                     [](const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); });
    if (smallest->capacity() < name.capacity()) smallest->swap(name);
}

std::string GameObject::NameBuffer(std::size_t size) {
    if (size <= std::string().capacity()) return {};  // fits the string's own buffer
    std::vector<std::string>& kept = KeptNames();
    // The smallest kept one that fits, so the long ones stay for long names.
    std::size_t best = kept.size();
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i].capacity() >= size && (best == kept.size() || kept[i].capacity() < kept[best].capacity())) best = i;
    std::string out;
    if (best < kept.size()) {
        out = std::move(kept[best]);
        kept[best] = std::move(kept.back());
        kept.pop_back();
        out.clear();
    } else {
        out.reserve(size);
    }
    return out;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    Engine& e = Engine::Current();
    e.Register(ref);
    e.QueueCreate(ref);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_.parent_;
    UpdateActiveInHierarchy(p ? p->owner_->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) detail::MayHaveComeAlive();
    Engine* e = Engine::CurrentOrNull();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.created_ || c.destroyPending_) continue;
        if (now && c.enabled_ && !c.enableNotified_) {
            c.enableNotified_ = true;
            detail::Guarded(c, "OnEnable", [&] { c.OnEnable(); });
            if (e) e->QueueStart(c);
        } else if (!now && c.enableNotified_) {
            c.enableNotified_ = false;
            detail::Guarded(c, "OnDisable", [&] { c.OnDisable(); });
        }
        // The hook turned this object (or a parent) back; that inner call has done the rest.
        if (activeInHierarchy_ != now) return;
    }
    if (!now && e) {
        // Routines end when their object is deactivated; scheduled calls go on.
        for (auto& c : components_) e->StopAll(*c);
    }
    // A child's hooks may add or take out children. Visiting a child that is already up to
    // date does nothing, so a list that changed is simply walked again from its start.
    const auto& children = transform_.children_;
    for (std::size_t i = 0; i < children.size(); ++i) {
        Transform* child = children[i];
        child->owner_->UpdateActiveInHierarchy(now);
        if (activeInHierarchy_ != now) return;
        if (i >= children.size() || children[i] != child) i = static_cast<std::size_t>(-1);
    }
}

GameObject* GameObject::Parent() const {
    return transform_.parent_ ? transform_.parent_->owner_ : nullptr;
}

GameObject* GameObject::GetChild(int index) const {
    Transform* t = transform_.GetChild(index);
    return t ? &t->GetGameObject() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->GetGameObject() : nullptr;
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
    Engine& e = Engine::Current();
    Scene* scene = parent ? parent->owner_->scene_ : e.ActiveScene();
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *owned;
    scene->Adopt(std::move(owned));
    scene->AddRoot(ref);
    if (parent) ref.transform_.SetParent(parent, false);
    return ref;
}

void GameObject::ForEachLoadedObject(const std::function<void(GameObject&)>& fn) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return;
    e->ForEachLoadedScene([&](Scene& s) {
        for (std::size_t i = 0; i < s.objects_.size(); ++i) {
            GameObject& o = *s.objects_[i];
            if (o.IsAlive() && !o.destroyPending_) fn(o);
        }
    });
}

GameObject* GameObject::Find(std::string_view name) {
    if (name.find('/') != std::string_view::npos) {
        std::string_view first = name.substr(0, name.find('/'));
        std::string_view rest = name.substr(name.find('/') + 1);
        GameObject* found = nullptr;
        Engine::Current().ForEachLoadedScene([&](Scene& s) {
            for (GameObject* root : s.RootObjects()) {
                if (found || root->name != first || !root->activeInHierarchy_ || root->destroyPending_) continue;
                GameObject* child = root->FindChild(rest);
                if (child && child->activeInHierarchy_) found = child;
            }
        });
        return found;
    }
    GameObject* found = nullptr;
    ForEachLoadedObject([&](GameObject& o) {
        if (!found && o.activeInHierarchy_ && o.name == name) found = &o;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachLoadedObject([&](GameObject& o) {
        if (!found && o.activeInHierarchy_ && o.tag == tag) found = &o;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    ForEachLoadedObject([&](GameObject& o) {
        if (o.activeInHierarchy_ && o.tag == tag) out.push_back(&o);
    });
    return out;
}

void GameObject::Destroy(GameObject* object, float delay) {
    if (!IsLive(object)) return;
    Engine::Current().RequestDestroy(*object, delay);
}

void GameObject::Destroy(Component* component, float delay) {
    if (!IsLive(component)) return;
    Engine::Current().RequestDestroy(*component, delay);
}

void GameObject::DontDestroyOnLoad(GameObject& object) {
    Engine& e = Engine::Current();
    FAIL_IF(object.transform_.parent_, Warning,
            "DontDestroyOnLoad takes root objects only; '" + object.name + "' has a parent");
    Scene& target = e.PersistentScene();
    if (object.scene_ == &target) return;
    Scene* from = object.scene_;
    from->RemoveRoot(object);
    std::vector<GameObject*> tree;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        tree.push_back(&o);
        for (Transform* t : o.transform_.children_) collect(*t->owner_);
    };
    collect(object);
    for (GameObject* o : tree) target.Adopt(from->Release(*o));
    target.AddRoot(object);
}

}  // namespace engine
