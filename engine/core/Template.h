#pragma once
// Templates are recipes: a function that dresses a fresh root object. Copying a template
// builds a new tree in the scene; created hooks run once the whole tree exists.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Transform;

class Template {
public:
    using Recipe = std::function<void(GameObject& root)>;
    Template(std::string name, Recipe recipe) : name_(std::move(name)), recipe_(std::move(recipe)) {}
    const std::string& Name() const { return name_; }
    const Recipe& GetRecipe() const { return recipe_; }

private:
    std::string name_;
    Recipe recipe_;
};

using TemplateRef = std::shared_ptr<const Template>;

inline TemplateRef MakeTemplate(std::string name, Template::Recipe recipe) {
    return std::make_shared<const Template>(std::move(name), std::move(recipe));
}

// Builds a copy of the template; the root takes the template's name.
GameObject* Instantiate(const TemplateRef& recipe, Transform* parent = nullptr);
// A copy placed before its created hooks run, so a sound or an effect started there begins in
// the right place: at world `position` with world `rotation`, or with the rotation the
// template gives its root. The copy is then made a child of `parent` where it stands.
GameObject* Instantiate(const TemplateRef& recipe, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const TemplateRef& recipe, const Vector3& position, Transform* parent = nullptr);

}  // namespace engine
