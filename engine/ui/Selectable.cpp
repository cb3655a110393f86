/*
 * Decides whether a button or toggle may take a click, and runs the actions wired to it. A click
 * enters through Press, which checks the state and hands over to the type's OnClick. Button runs
 * its onClick list there, while Toggle flips its value through SetIsOn, which runs onValueChanged
 * if the value changed. Both lists go through RunUiActions, which picks one way of calling for
 * each entry.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    // Walks from the nearest group outwards. A group with ignoreParentGroups still has its own
    // flag tested before the walk stops, and a disabled group is passed over entirely, so it
    // neither blocks nor stops the walk.
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent()) {
        const auto* g = o->GetComponent<CanvasGroup>();
        if (!g || !g->IsEnabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

Graphic* Selectable::TargetGraphic() const {
    // Once a target was set, even to null, the object's own graphic is no longer the fallback.
    if (targetSet_) return target_.Get();
    return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // Detaching comes first, so setting the same graphic again leaves it attached.
    if (Graphic* old = target_.Get()) old->SetTintSource(nullptr);
    targetSet_ = true;
    target_ = graphic;
    if (graphic) graphic->SetTintSource(this);
}

bool Selectable::Press() {
    if (!IsActiveAndEnabled() || IsDestroyPending() || !IsInteractable()) return false;
    OnClick();
    return true;
}

void RunUiActions(const std::vector<UiAction>& actions, const Component& who, const OpArg* value) {
    // A listener may change the list (a panel rewiring its buttons), so run over a copy.
    const std::vector<UiAction> copy = actions;
    for (const UiAction& a : copy) {
        // Only named operations and callbacks receive this; a member call had its argument bound
        // at wiring.
        const OpArg& arg = value ? *value : a.arg;
        if (a.callback) {
            a.callback(arg);
            continue;
        }
        Component* target = a.target.Get();
        if (target && a.member) {
            a.member(*target);
        } else if (target) {
            target->Call(a.operation, arg);
        } else if (a.member) {
            Log::Warning(who.TypeName() + " '" + who.GetTransform().Path() +
                         "': the component it calls is gone; skipped");
        } else {
            Log::Warning(who.TypeName() + " '" + who.GetTransform().Path() + "': the target of '" + a.operation +
                         "' is gone; skipped");
        }
    }
}

Button& Button::AddOnClick(Component& target, std::string operation, OpArg arg) {
    onClick.push_back({Handle<Component>(target), std::move(operation), std::move(arg), {}, {}});
    return *this;
}

Button& Button::AddMember(Component& target, std::function<void(Component&)> call) {
    onClick.push_back({Handle<Component>(target), {}, {}, std::move(call), {}});
    return *this;
}

Button& Button::AddOnClick(std::function<void()> callback) {
    onClick.push_back({{}, {}, {}, {}, [cb = std::move(callback)](const OpArg&) { cb(); }});
    return *this;
}

void Button::OnClick() {
    RunUiActions(onClick, *this);
}

void Toggle::SetIsOn(bool on, bool notify) {
    const bool changed = on != isOn_;
    isOn_ = on;
    // Runs even when the value stays the same, so SetIsOn(true) on a new toggle, already on, shows
    // the mark but calls no listener.
    if (Graphic* g = graphic.Get()) g->SetEnabled(on);
    if (changed && notify) {
        const OpArg value = on;
        RunUiActions(onValueChanged, *this, &value);
    }
}

Toggle& Toggle::AddOnValueChanged(Component& target, std::string operation) {
    onValueChanged.push_back({Handle<Component>(target), std::move(operation), {}, {}, {}});
    return *this;
}

Toggle& Toggle::AddOnValueChanged(std::function<void(bool)> callback) {
    onValueChanged.push_back({{}, {}, {}, {}, [cb = std::move(callback)](const OpArg& a) {
                                  cb(std::holds_alternative<bool>(a) && std::get<bool>(a));
                              }});
    return *this;
}

}  // namespace engine
