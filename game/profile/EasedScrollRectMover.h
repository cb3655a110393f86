#pragma once
// Glides a scroll view to a normalised position with an easing formula, as a tween on the
// scene's tween manager. A glide started while another runs replaces it; the replaced one's
// completion action never runs.
#include <functional>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/util/EasingFunctions.h"
#include "game/util/UniqueRoutine.h"

namespace game {

class EasedScrollRectMover : public engine::Component {
public:
    // How a glide runs; scene settings.
    struct TweenSettings {
        bool eased = true;  // kept with the settings; the glide always eases
        bool useCustomCurve = false;
        EasingTypes easing = EasingTypes::QuadraticOut;
        engine::AnimationCurve animationCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
        float animationLength = 0.25f;  // seconds
        bool unscaledTime = true;       // the menu glides while the game's clock is stopped too
        TweenRepeat animationRepeat = TweenRepeat::Once;
    };

    engine::Handle<engine::ScrollRect> scrollRect;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    bool blockInputDuringScroll = false;
    TweenSettings settings;
    UniqueRoutine scrollRoutine;

    bool Moving() const { return moving_; }

    // Glides the strip's normalised scroll position to `target`; `onComplete` runs when it
    // lands (not when a later glide replaces this one).
    void ScrollTo(engine::Vector2 target, std::function<void()> onComplete = {});

private:
    void TakeInput(bool take);
    bool moving_ = false;
};

}  // namespace game
