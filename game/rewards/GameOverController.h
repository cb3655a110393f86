#pragma once
// The match-end panel of a stadium: the final score, the coins it pays on claim (three times
// as many after a double-reward video), a revive offer now and then, and the ways out
// (restart, menu, share).
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/match/MatchEvents.h"

namespace game {

class GameOverController : public engine::Component, public MatchListener {
public:
    static inline engine::Handle<GameOverController> instance;

    engine::Handle<engine::Text> txt_Score;
    engine::Handle<engine::Text> m_TxtCoins;
    engine::Handle<engine::Text> m_TxtAllCoins;
    engine::Handle<engine::GameObject> gameOverMenu;
    engine::Handle<engine::Button> m_VideoButton;
    // Its child 0 is the body; body children 1 (amount text), 3 (claim button) and 4 (double
    // reward button with an AttentionPulse) are what the code reaches for.
    engine::Handle<engine::GameObject> m_RewardPanel;
    engine::Handle<engine::GameObject> m_RevivePanel;
    // The best score of a scoring game type (hidden for the others), as it stood before this
    // match; the caption reads "NEW BEST!" when the match beat it.
    engine::Handle<engine::GameObject> m_BestRow;
    engine::Handle<engine::Text> m_TxtBestCaption;
    engine::Handle<engine::Text> m_TxtBest;
    std::int32_t m_RandomValue = 3;
    // The reward of this scene's match end has been paid, by the claim or on leaving.
    bool m_IsRewardPaid = false;
    // The double-reward video was watched to its reward (GetDoubleRewrad ran). The match's
    // m_IsDouble only says the video was asked for; the claim triples on this one.
    bool m_IsDoubleGranted = false;
    bool DoubleGranted() const { return m_IsDoubleGranted; }

    GameOverController() : MatchListener(Rank::Panel) {}
    // Made, it takes the double-reward video's route (AdsManager::SetRouteTarget) as it
    // becomes the instance.
    void OnCreate() override;
    void OnDestroy() override;
    void OnEnable() override { MatchEvents::Join(*this); }
    void OnDisable() override { MatchEvents::Leave(*this); }
    // The panel of an ordinary match, after the whistle; it goes on a revive.
    void OnMatchEnd(const MatchEnd& e) override {
        if (!e.platformMatch) ShowMenu();
    }
    void OnRevive(const MatchRevive&) override {
        if (engine::GameObject* menu = gameOverMenu.Get()) menu->SetActive(false);
    }
    void OnLeave() override { PayUnclaimedReward(); }
    bool ShowsMatchEnd() const override {
        const engine::GameObject* menu = gameOverMenu.Get();
        return menu && menu->ActiveInHierarchy();
    }
    // Quitting the program with the panel open (the window's close, Ctrl+Q, a signal, the end
    // of a run) leaves it as its menu button would: the plain reward is paid and saved.
    void OnApplicationQuit() override { PayUnclaimedReward(); }

    void ShowMenu();
    // Fills the best-score row; called before the match's score is submitted.
    void ShowBest();
    // The match beat the stored best score of its game type (set by ShowMenu).
    bool m_IsNewBest = false;
    void UpdateCoins();
    void ClaimReward();
    void DoubleRewardClicked();
    void CallDoubleReward();
    void GetDoubleRewrad();
    void ShowVideo();
    void Restart(int _Scene);
    void Share();
    // Leaving the open panel without a claim still pays the plain reward it showed, once.
    void PayUnclaimedReward();

    const engine::OperationTable& Operations() const override;

private:
    engine::Routine CloseRewardPanel();
    engine::GameObject* BodyChild(int index) const;
};

}  // namespace game
