#pragma once
// The tournament platform's match-end panel, in every stadium next to GameOverController: the
// score as coins, twice as many after a rewarded video asked for in the first 5 seconds, and
// the collect step that pays them and ends the platform match (GameLogic::EndDUVTournament).
// It offers no revive, and no restart: a platform match is played once.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/match/MatchEvents.h"

namespace game {

class GameOverControllerDUV : public engine::Component, public MatchListener {
public:
    static inline engine::Handle<GameOverControllerDUV> instance;

    engine::Handle<engine::Text> m_TxtAllCoins;
    engine::Handle<engine::GameObject> gameOverMenu;
    engine::Handle<engine::Button> m_DoubleButton;  // carries an AttentionPulse
    // Its child 0 is the body; body children 1 (amount text), 3 (collect button) and 4 (the
    // double-reward button, m_DoubleButton) are what the code reaches for.
    engine::Handle<engine::GameObject> m_RewardPanel;
    engine::Handle<engine::GameObject> m_NoThanksButton;

    GameOverControllerDUV() : MatchListener(Rank::PlatformPanel) {}
    void OnCreate() override { instance = this; }
    void OnEnable() override { MatchEvents::Join(*this); }
    void OnDisable() override { MatchEvents::Leave(*this); }
    // The panel of a platform match, after the whistle.
    void OnMatchEnd(const MatchEnd& e) override {
        if (e.platformMatch) ShowMenu();
    }
    void OnLeave() override { PayUnclaimedReward(); }
    bool ShowsMatchEnd() const override {
        const engine::GameObject* menu = gameOverMenu.Get();
        return menu && menu->ActiveInHierarchy();
    }
    // The DoubleDUV video's reward comes back through the advertising manager's hook.
    void OnStart() override;
    void OnDestroy() override;
    // Quitting the program with the panel open pays as leaving it without COLLECT does, and
    // waits for no request: nothing is sent to the platform.
    void OnApplicationQuit() override { PayUnclaimedReward(); }

    void ShowMenu();
    void UpdateCoins();
    void DoubleRewardClicked();
    void CallDoubleReward();
    void GetDoubleRewrad();
    void SubmitScore();
    void Restart(int _Scene);
    void Share();
    // Leaving the open panel without collecting still pays the plain reward it showed, once;
    // nothing is reported to the platform.
    void PayUnclaimedReward();
    bool DoubleGranted() const { return m_IsDoubleGranted; }

    const engine::OperationTable& Operations() const override;

private:
    engine::Routine CloseRewardPanel();
    engine::GameObject* BodyChild(int index) const;
    // One submission per match end, whatever is pressed how often.
    bool m_Submitted = false;
    // The video was watched: GameLogic.m_IsDouble only says it was asked for.
    bool m_IsDoubleGranted = false;
};

}  // namespace game
