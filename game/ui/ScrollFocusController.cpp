/*
 * Turns scroll view events into one chosen product and reports it to the shop. A released drag or
 * a wheel gone still reaches MovementEnded, which waits for a fast strip to slow, picks the
 * nearest snap point and moves there; ReportCurrent then passes `current` to ShopController, whose
 * buttons act on it. Begin runs once, from OnStart or from the first ReportCurrent, whichever
 * comes first, and sets the strip on the product in use.
 */
#include "game/ui/ScrollFocusController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/profile/EasedScrollRectMover.h"
#include "game/profile/InventoryController.h"
#include "game/profile/PlayerData.h"
#include "game/ui/ShopController.h"

namespace game {

using namespace engine;

void ScrollFocusController::OnCreate() { Listen(); }

// Called from OnCreate and again from Begin. `listening_` is set only once a scroll view is there,
// so a late one is still picked up and no listener is added twice. The callbacks hold a handle and
// look it up at each event, so they do nothing once the controller is gone.
void ScrollFocusController::Listen() {
    if (listening_) return;
    if (ScrollRect* rect = scrollRect.Get()) {
        listening_ = true;
        Handle<ScrollFocusController> self(this);
        rect->AddListener(ScrollEvent::BeginDrag, [self](ScrollRect&) {
            if (ScrollFocusController* s = self.Get()) s->OnBeginDrag();
        });
        rect->AddListener(ScrollEvent::EndDrag, [self](ScrollRect&) {
            if (ScrollFocusController* s = self.Get()) s->OnEndDrag();
        });
        rect->AddListener(ScrollEvent::Scroll, [self](ScrollRect&) {
            if (ScrollFocusController* s = self.Get()) s->OnScroll();
        });
        // The keyboard's left and right (a pad's too) step one product, as a short swipe does.
        rect->focusStep = [self](int by) {
            // Before the start `current` is -1 and counts as 0 here. A step past either end, such
            // as 0 - 1 = -1, is refused by ScrollToPoint, so the strip does not wrap round.
            if (ScrollFocusController* s = self.Get()) s->ScrollToPoint(std::max(0, s->current) + by);
        };
    }
}

// The strip may have begun already, through a ReportCurrent from the shop. The overload of
// UpdateButton used here changes only the buttons shown, not the product the shop would buy or
// equip.
void ScrollFocusController::OnStart() {
    if (begun_) return;
    Begin();
    if (ShopController* shop = ShopController::instance.Get()) shop->UpdateButton(Item{0, true, true});
}

void ScrollFocusController::Begin() {
    // Set before the check for products, so an empty strip is not begun again at every report. Its
    // `current` stays -1, which ReportCurrent takes as nothing to tell.
    begun_ = true;
    Listen();  // a strip wired after it was created
    Log::Info("Start Initiated");
    FAIL_IF(focusPoints.empty(), Error, "ScrollFocusController '" + GetTransform().Path() + "' has no products");
    std::int32_t start = InventoryController::GetCurrentItem(m_CurrentObject);
    if (start < 0) {
        Log::Warning("ScrollFocusController '" + GetTransform().Path() +
                     "': nothing of its kind is in use; it starts on the first product");
        start = 0;
    } else if (start >= static_cast<std::int32_t>(focusPoints.size())) {
        Log::Error("ScrollFocusController '" + GetTransform().Path() + "' has no product " + std::to_string(start) +
                   " (the one in use); it starts on the first product");
        start = 0;
    }
    FocusOn(start);
    // Jumps instead of gliding, and reports nothing: that is left to whoever called Begin.
    if (ScrollRect* rect = scrollRect.Get()) rect->SetHorizontalNormalizedPosition(SnapPosition(start));
}

// Both flags are cleared before MovementEnded is called, because it may set `waitingForSlowDown_`
// again for a strip that is still fast. With the default time-out, a wheel last moved at 10.0 ends
// its scroll in the first frame after 10.5. A scroll view that is gone counts as stopped.
void ScrollFocusController::OnUpdate() {
    if (wheelScrolling_ && Time::RealtimeExact() - lastWheel_ > scrollTimeOut) {
        wheelScrolling_ = false;
        MovementEnded();
    }
    if (waitingForSlowDown_) {
        const ScrollRect* rect = scrollRect.Get();
        if (!rect || std::fabs(rect->Velocity().x) < minVelocityForSnap) {
            waitingForSlowDown_ = false;
            MovementEnded();
        }
    }
}

// The buttons stay dead until a report reaches UpdateButton, which makes them live again. Clearing
// both flags keeps an earlier wheel scroll or slow-down from ending this drag while it is still
// held.
void ScrollFocusController::OnBeginDrag() {
    if (ShopController* shop = ShopController::instance.Get()) shop->HideShopBtns(true);
    waitingForSlowDown_ = false;
    wheelScrolling_ = false;
}

void ScrollFocusController::OnEndDrag() { MovementEnded(); }

void ScrollFocusController::OnScroll() {
    wheelScrolling_ = true;
    lastWheel_ = Time::RealtimeExact();
}

void ScrollFocusController::MovementEnded() {
    ScrollRect* rect = scrollRect.Get();
    // At the default limit a strip moving at 400 is left to fly and OnUpdate calls back later; one
    // at 149 snaps now. Without inertia or `snap` there is nothing to wait for.
    if (snap && rect && rect->inertia && std::fabs(rect->Velocity().x) >= minVelocityForSnap) {
        waitingForSlowDown_ = true;
        return;
    }
    const int nearest = Nearest();
    if (nearest >= 0) {
        if (snap)
            ScrollToPoint(nearest);
        else
            FocusOn(nearest);
    }
    // FocusOn has already made the nearest product current, so the shop hears of it now and, after
    // a glide, once more on landing.
    ReportCurrent();
}

void ScrollFocusController::ReportCurrent() {
    if (!begun_) Begin();
    if (current < 0) return;
    if (ShopController* shop = ShopController::instance.Get()) shop->UpdateButton(m_CurrentObject, current);
}

void ScrollFocusController::FocusOn(int i) {
    if (i < 0 || i >= static_cast<int>(focusPoints.size())) return;
    current = i;
    for (std::size_t k = 0; k < focusPoints.size(); ++k) {
        FocusPoint& p = focusPoints[k];
        p.focused = static_cast<int>(k) == i;
        if (RectTransform* t = p.target.Get()) t->GetTransform().SetLocalScale(p.focused ? focusedScale : unfocusedScale);
    }
}

// Moves the strip whatever `snap` says; that choice is made in MovementEnded. Without a mover it
// jumps and reports at once.
void ScrollFocusController::ScrollToPoint(int i) {
    if (i < 0 || i >= static_cast<int>(focusPoints.size())) return;
    FocusOn(i);
    ScrollRect* rect = scrollRect.Get();
    if (!rect) return;
    // The glide takes over: inertia left in the view would pull against it.
    rect->StopMovement();
    const Vector2 target{SnapPosition(i), rect->NormalizedPosition().y};
    Handle<ScrollFocusController> self(this);
    auto landed = [self]() {
        if (ScrollFocusController* s = self.Get()) s->ReportCurrent();
    };
    if (EasedScrollRectMover* m = mover.Get())
        m->ScrollTo(target, landed);
    else {
        rect->SetNormalizedPosition(target);
        landed();
    }
}

// Content and product move together, so the result does not depend on where the strip is now. With
// a viewport at 0, 400 wide, and content at 0, 1000 wide, 600 is hidden; a product centred at 500
// needs a shift of -300, and 300 / 600 = 0.5. One centred at 100 would give a negative value and
// is clamped to 0: products near the ends cannot be centred.
float ScrollFocusController::SnapPosition(int i) const {
    const ScrollRect* rect = scrollRect.Get();
    if (!rect || !rect->content.Get() || i < 0 || i >= static_cast<int>(focusPoints.size())) return 0.0f;
    const RectTransform* target = focusPoints[static_cast<std::size_t>(i)].target.Get();
    if (!target) return 0.0f;
    const RectTransform* view = rect->viewport.Get() ? rect->viewport.Get() : rect->GetComponent<RectTransform>();
    if (!view) return 0.0f;
    const Rect v = view->ScreenRect();
    const Rect c = rect->content->ScreenRect();
    const float hidden = c.width - v.width;
    if (hidden <= 0.0f) return 0.0f;
    // Content moved so the product's centre sits on the viewport's centre.
    const float shift = v.Center().x - target->ScreenPosition().x;
    return Mathf::Clamp01((v.x - (c.x + shift)) / hidden);
}

int ScrollFocusController::Nearest() const {
    const ScrollRect* rect = scrollRect.Get();
    if (!rect) return -1;
    const float at = rect->HorizontalNormalizedPosition();
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < static_cast<int>(focusPoints.size()); ++i) {
        // SnapPosition gives 0 for a missing target, which would make it compete for the left end.
        if (!focusPoints[static_cast<std::size_t>(i)].target.Get()) continue;
        const float d = std::fabs(SnapPosition(i) - at);
        // A strict comparison: of two equally near products the one with the lower index wins.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

const OperationTable& ScrollFocusController::Operations() const {
    static const OperationTable table = OperationTable::For<ScrollFocusController>()
                                            .Add("OnBeginDrag", &ScrollFocusController::OnBeginDrag)
                                            .Add("OnEndDrag", &ScrollFocusController::OnEndDrag)
                                            .Add("OnScroll", &ScrollFocusController::OnScroll)
                                            .Add("MovementEnded", &ScrollFocusController::MovementEnded)
                                            .Add("ReportCurrent", &ScrollFocusController::ReportCurrent);
    return table;
}

}  // namespace game
