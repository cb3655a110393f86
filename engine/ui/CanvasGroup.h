#pragma once
// An input group: settings for an object and everything under it. `alpha` multiplies what
// they draw; with `interactable` false nothing under it takes pointer input (buttons, toggles
// and scroll views ignore presses, drags and the wheel, and buttons show dimmed), while its
// elements still stop the pointer from reaching what lies behind them; with `blocksRaycasts`
// false the pointer passes through them to whatever is behind. Groups above combine (alphas
// multiply, any non-interactable group wins) unless `ignoreParentGroups` is set.
#include "engine/ui/UiComponent.h"

namespace engine {

class CanvasGroup : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Group; }
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips what its children draw, and where the pointer can hit them, to its own rectangle
// (a scroll view's viewport).
class RectMask : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Mask; }
};

}  // namespace engine
