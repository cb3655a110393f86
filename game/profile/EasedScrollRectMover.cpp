/*
 * Moves a scroll view by a tween over its normalised position. ScrollTo builds the tween and
 * leaves it with scrollRoutine, and the tween's callbacks write the position and end the moving
 * state.
 */
#include "game/profile/EasedScrollRectMover.h"

#include "game/util/TweenManager.h"

namespace game {

using namespace engine;

void EasedScrollRectMover::TakeInput(bool take) {
    if (ScrollRect* rect = scrollRect.Get()) rect->SetEnabled(take);
    if (CanvasGroup* group = canvasGroup.Get()) group->interactable = take;
}

void EasedScrollRectMover::ScrollTo(Vector2 target, std::function<void()> onComplete) {
    ScrollRect* rect = scrollRect.Get();
    FAIL_IF(!rect, Error, "EasedScrollRectMover '" + GetTransform().Path() + "' has no scroll view to move");
    if (blockInputDuringScroll) TakeInput(false);
    moving_ = true;
    // Read from the view as it stands, so a glide that replaces another goes on from there without
    // a jump.
    const Vector2 start = rect->NormalizedPosition();
    game::TweenSettings tween;
    tween.from = {start.x, start.y, 0, 0};
    tween.to = {target.x, target.y, 0, 0};
    tween.dimensions = 2;
    tween.formula = settings.useCustomCurve ? EasingFunctions::AnimationCurveFunction(settings.animationCurve)
                                            : EasingFunctions::Function(settings.easing);
    tween.length = settings.animationLength;
    tween.unscaledTime = settings.unscaledTime;
    tween.repeat = settings.animationRepeat;
    // The callbacks hold a handle, not `this`: if the mover is gone when the tween lands, its part
    // is skipped and `done` still runs.
    Handle<EasedScrollRectMover> self(this);
    tween.onStep = [self](const Vector4& p) {
        if (EasedScrollRectMover* mover = self.Get())
            if (ScrollRect* r = mover->scrollRect.Get()) r->SetNormalizedPosition({p.x, p.y});
    };
    tween.onComplete = [self, done = std::move(onComplete)]() {
        if (EasedScrollRectMover* mover = self.Get()) {
            // Cleared before `done` runs, so a glide started from `done` keeps its own moving flag
            // and input block.
            mover->moving_ = false;
            if (mover->blockInputDuringScroll) mover->TakeInput(true);
        }
        if (done) done();
    };
    scrollRoutine.ReplaceOrStartTween(TweenManager::instance()->Play(std::move(tween)));
}

}  // namespace game
