/*
 * Turns a template into live objects: every Instantiate overload ends in Build, which creates the
 * root, lets the recipe dress it and applies the given pose and parent, all between the engine's
 * BeginBuild and EndBuild. A null position or rotation pointer means the caller gave none.
 */
#include "engine/core/Template.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

static GameObject* Build(const TemplateRef& recipe, Transform* parent, const Vector3* position, const Quaternion* rotation) {
    FAIL_IF_V(!recipe, nullptr, Error, "Instantiate was given no template");
    Engine& e = Engine::Current();
    e.BeginBuild();
    // A placed copy is dressed on its own, so the template's rotation is a world one, and
    // joins its parent where it was put.
    const bool placed = position != nullptr;
    GameObject& root = GameObject::Create(recipe->Name(), placed ? nullptr : parent);
    try {
        if (recipe->GetRecipe()) recipe->GetRecipe()(root);
    } catch (const std::exception& ex) {
        // A recipe that throws leaves its root half dressed, yet the root is still placed and
        // returned, and EndBuild still pairs with BeginBuild.
        Log::Error("Template '" + recipe->Name() + "' failed to build: " + ex.what());
    }
    if (position) root.GetTransform().SetPosition(*position);
    if (rotation) root.GetTransform().SetRotation(*rotation);
    // The pose must be set before this, since true keeps the world pose the root has now.
    if (placed && parent) root.GetTransform().SetParent(parent, true);
    e.EndBuild();
    return &root;
}

GameObject* Instantiate(const TemplateRef& recipe, Transform* parent) { return Build(recipe, parent, nullptr, nullptr); }

GameObject* Instantiate(const TemplateRef& recipe, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return Build(recipe, parent, &position, &rotation);
}

GameObject* Instantiate(const TemplateRef& recipe, const Vector3& position, Transform* parent) {
    return Build(recipe, parent, &position, nullptr);
}

}  // namespace engine
