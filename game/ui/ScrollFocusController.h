#pragma once
// One product strip of the shop: a horizontal scroll view that comes to rest on one product
// (a snap point) and tells the shop which, so the action buttons speak for it. A movement
// ends when a drag is released or the wheel has been still for `scrollTimeOut`; a strip still
// flying fast waits until it slows below `minVelocityForSnap`, then glides to the nearest
// product.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/util/ShopProdType.h"

namespace game {

class EasedScrollRectMover;

class ScrollFocusController : public engine::Component {
public:
    struct FocusPoint {
        engine::Handle<engine::RectTransform> target;  // the product, a child of the content
        bool focused = false;
    };

    ShopProdType m_CurrentObject = ShopProdType::Ball;
    std::vector<FocusPoint> focusPoints;  // snap point i is product i of the kind
    int current = -1;                     // index into focusPoints; -1 before the strip starts
    bool snap = true;
    float minVelocityForSnap = 150.0f;  // scroll units per second
    float scrollTimeOut = 0.5f;         // seconds of a still wheel that end a wheel scroll
    // The product at rest is drawn at `focusedScale`, the others at `unfocusedScale`.
    engine::Vector3 focusedScale{1.0f, 1.0f, 1.0f};
    engine::Vector3 unfocusedScale{0.8f, 0.8f, 0.8f};
    engine::Handle<engine::ScrollRect> scrollRect;
    engine::Handle<EasedScrollRectMover> mover;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    // Scroll view events.
    void OnBeginDrag();
    void OnEndDrag();
    void OnScroll();
    // A drag released, or the wheel still long enough.
    void MovementEnded();
    // Tells the shop which product the strip rests on (after a section change, say).
    void ReportCurrent();
    // Makes snap point i current and glides there (snap) or only focuses it.
    void ScrollToPoint(int i);
    void FocusOn(int i);

    // The snap point nearest the strip's scroll position; -1 with none.
    int Nearest() const;
    // The normalised scroll position that centres snap point i in the viewport.
    float SnapPosition(int i) const;
    bool WaitingForSlowDown() const { return waitingForSlowDown_; }

    const engine::OperationTable& Operations() const override;

private:
    void Begin();
    void Listen();
    bool begun_ = false;
    bool listening_ = false;
    bool waitingForSlowDown_ = false;
    bool wheelScrolling_ = false;
    double lastWheel_ = 0.0;
};

}  // namespace game
