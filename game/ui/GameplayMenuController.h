#pragma once
// The in-match HUD: score, goal multiplier, balls or time left, the pause button and the two
// rewarded-video notices. It only presents; the match pushes numbers into it.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/Graphic.h"
#include "game/match/MatchEvents.h"

namespace game {

class GameplayMenuController : public engine::Component, public MatchListener {
public:
    static inline engine::Handle<GameplayMenuController> instance;

    // Root of the HUD; its direct child "Btn_Pause" is the pause button.
    engine::Handle<engine::GameObject> gameplayMenu;
    engine::Handle<engine::GameObject> m_StatPanel;
    engine::Handle<engine::GameObject> score;
    // Slots "Ball_1"... in order, each with its ball mark as first child.
    engine::Handle<engine::GameObject> ballCounter;
    engine::Handle<engine::GameObject> timeCounter;
    engine::Handle<engine::Text> txt_Score;
    engine::Handle<engine::Text> txt_MP;
    engine::Handle<engine::Text> txt_Time;
    engine::Handle<engine::GameObject> m_PanelVideoLoading;
    engine::Handle<engine::GameObject> m_PanelVideoFailed;

    GameplayMenuController() : MatchListener(Rank::Hud) {}
    void OnCreate() override;
    void OnEnable() override { MatchEvents::Join(*this); }
    void OnDisable() override { MatchEvents::Leave(*this); }

    // --- what the match tells it ---
    // The counters of the game type: none in the Tutorial (nor the pause button) and Practice,
    // the ball marks in a Tournament, the clock in TimeAttack.
    void OnMatchStart(const MatchStart& e) override;
    void OnKick(const MatchKick& e) override;
    void OnScore(std::int32_t score) override { SetScore(score); }
    void OnMultiplier(std::int32_t multiplier) override { SetMP(multiplier); }
    void OnBonus(const MatchBonus& e) override;
    // A platform match has no pause.
    void OnClock(const MatchClock& e) override;
    void OnBallCounted(std::int32_t ball) override { HideBall(ball); }
    void OnRevive(const MatchRevive& e) override;
    const engine::Transform* BallMarkAt(std::int32_t ball) const override;

    void SetScore(std::int32_t _score);
    void SetMP(std::int32_t mp);
    // Whole seconds, truncated toward zero.
    void SetTime(float time);
    void ShowBallCounter();
    void ShowTimeCounter();
    void HideCounters();
    void HideScore();
    void HideMenu();
    void Pause();
    void HidePause();
    // 1-based; a number without a slot changes nothing.
    void HideBall(std::int32_t ballNum);
    void ShowBall(std::int32_t ballNum);

    const engine::OperationTable& Operations() const override;

private:
    // The ball mark of slot ballNum, or null when there is no such slot.
    engine::GameObject* BallMark(std::int32_t ballNum) const;
    // The panel both counters sit in.
    engine::GameObject* CounterPanel() const;
};

}  // namespace game
