/*
 * Keeps a scene's flat list of owned objects and its separate list of roots: Adopt does not make a
 * root, while Release drops the object from both.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

// Defined here because destroying the owned objects needs the complete GameObject type.
Scene::~Scene() = default;

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    objects_.push_back(std::move(object));
}

// Gives null when this scene does not own the object.
std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->get() == &object) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            objects_.erase(it);
            std::erase(roots_, &object);
            owned->scene_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void Scene::AddRoot(GameObject& object) {
    if (std::find(roots_.begin(), roots_.end(), &object) == roots_.end()) roots_.push_back(&object);
}

void Scene::RemoveRoot(GameObject& object) { std::erase(roots_, &object); }

}  // namespace engine
