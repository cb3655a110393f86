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
    Handle<Component> target;  // an operation by name on this component...
    std::string operation;
    OpArg arg;
    std::function<void(const OpArg&)> callback;  // ...or a code callback
};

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

    // Calls `operation` on `target` with `arg` when clicked.
    Button& AddOnClick(Component& target, std::string operation, OpArg arg = {});
    Button& AddOnClick(std::function<void()> callback);
    void RemoveAllOnClick() { onClick.clear(); }

protected:
    void OnClick() override;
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
