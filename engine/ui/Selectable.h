#pragma once
// Buttons and toggles. A selectable takes a click when it is active, enabled, `interactable`
// and under no non-interactable input group; otherwise it ignores it and its target graphic
// shows dimmed. A click calls operations by name on components (Component::Call, with an
// optional argument), and any code callbacks, in the order they were added.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Operations.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class Graphic;

// One thing a click (or a toggle change) does.
struct UiAction {
    Handle<Component> target;  // an operation on this component, by name...
    std::string operation;
    OpArg arg;
    std::function<void(Component&)> member;      // ...or one of its members, argument bound at wiring
    std::function<void(const OpArg&)> callback;  // ...or a code callback
};

// The arguments a button can bind to a member, the same ones an operation by name takes.
template <class A>
concept ClickArgument =
    std::same_as<A, bool> || std::same_as<A, int> || std::same_as<A, float> || std::same_as<A, const std::string&>;

class Selectable : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Selectable; }
    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Its own flag and every input group above it.
    bool IsInteractable() const;
    // The tint of its target graphic now.
    Color CurrentTint() const;
    bool IsPressed() const { return pressed_; }

    // The graphic that shows its state; by default the graphic on its own object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    // A click, as the player's: false (and nothing happens) when it is inactive or not
    // interactable.
    bool Press();

    // The UI system marks the selectable held down while the pointer presses it.
    void SetPressed(bool pressed) { pressed_ = pressed; }

protected:
    virtual void OnClick() = 0;
    void OnDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
    bool targetSet_ = false;
    Handle<Graphic> target_;
};

class Button : public Selectable {
public:
    std::vector<UiAction> onClick;

    // Calls `target.*operation()` when clicked. The button holds the target through a weak
    // handle: once the target is gone a click skips it with a warning, as by name.
    template <class T, class C>
        requires std::derived_from<C, Component> && std::derived_from<T, C>
    Button& AddOnClick(T& target, void (C::*operation)()) {
        return AddMember(target, [operation](Component& c) { (static_cast<C&>(c).*operation)(); });
    }
    // Calls `target.*operation(arg)` when clicked, with the `arg` given here.
    template <class T, class C, ClickArgument A>
        requires std::derived_from<C, Component> && std::derived_from<T, C>
    Button& AddOnClick(T& target, void (C::*operation)(A), std::type_identity_t<std::remove_cvref_t<A>> arg) {
        return AddMember(target,
                         [operation, arg = std::move(arg)](Component& c) { (static_cast<C&>(c).*operation)(arg); });
    }
    // Calls `operation` by name on `target` with `arg` when clicked: for wiring that only has a
    // name to go by. A name the target's type lacks is an error line at the click.
    Button& AddOnClick(Component& target, std::string operation, OpArg arg = {});
    Button& AddOnClick(std::function<void()> callback);
    void RemoveAllOnClick() { onClick.clear(); }

protected:
    void OnClick() override;

private:
    Button& AddMember(Component& target, std::function<void(Component&)> call);
};

class Toggle : public Selectable {
public:
    // Called with the new value as a bool argument.
    std::vector<UiAction> onValueChanged;
    // Shown while on (a check mark); optional.
    Handle<Graphic> graphic;

    bool IsOn() const { return isOn_; }
    // Changing the value tells the listeners unless `notify` is false (a scene setting it up).
    void SetIsOn(bool on, bool notify = true);

    Toggle& AddOnValueChanged(Component& target, std::string operation);
    Toggle& AddOnValueChanged(std::function<void(bool)> callback);

protected:
    void OnClick() override { SetIsOn(!isOn_); }

private:
    bool isOn_ = true;
};

// Runs actions in order; a target that is gone is a log line naming `who`, then skipped. When
// `value` is given, it replaces every action's own argument.
void RunUiActions(const std::vector<UiAction>& actions, const Component& who, const OpArg* value = nullptr);

}  // namespace engine
