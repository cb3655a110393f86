/*
 * Runs the end of a tournament platform match. ShowMenu fills the panel, submits the match's score
 * and starts a timed routine that reveals the no-thanks button and then closes the doubling offer.
 * SubmitScore is the collect step: it applies an earned doubling, pays the coins, ends the
 * tournament and sends the result. PayUnclaimedReward covers leaving without it, and m_Submitted
 * stands between the two so that the coins are paid by one of them.
 */
#include "game/rewards/GameOverControllerDUV.h"

#include <string>

#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/rewards/AttentionPulse.h"
#include "game/rewards/MatchEndParts.h"
#include "game/services/AdsManager.h"
#include "game/services/DUV_DeepLinkManager.h"
#include "game/ui/GameplayMenuController.h"
#include "game/ui/MenuController.h"
#include "game/ui/PauseMenuController.h"
#include "game/ui/SoundController.h"
#include "game/util/Global.h"
#include "game/util/Names.h"

namespace game {

using namespace engine;

namespace {

using matchend::MatchScore;
using matchend::PayCoins;
using matchend::PayUnclaimed;

// Accepts null and objects without a text, so a BodyChild result can be passed in unchecked.
void SetAmount(GameObject* amount, std::int32_t value) {
    if (Text* t = amount ? amount->GetComponent<Text>() : nullptr) t->text = std::to_string(value);
}

}  // namespace

// Null when the panel, its body or the numbered child is missing; a body with two children answers
// index 1 and gives null for 3. The index must not be negative.
GameObject* GameOverControllerDUV::BodyChild(int index) const {
    GameObject* panel = m_RewardPanel.Get();
    if (!panel || panel->GetTransform().ChildCount() < 1) return nullptr;
    Transform& body = *panel->GetTransform().GetChild(0);
    if (body.ChildCount() <= index) return nullptr;
    return &body.GetChild(index)->GetGameObject();
}

void GameOverControllerDUV::OnStart() {
    // A separate route from DoubleWin, which GameOverController takes in the same stadium, so the
    // two panels do not compete for one video's reward.
    matchend::TakeDoubleRoute(EAdsZone::DoubleDUV, *this);
}

void GameOverControllerDUV::OnDestroy() {
    AdsManager::ClearRouteTarget(EAdsZone::DoubleDUV, *this);
}

void GameOverControllerDUV::ShowMenu() {
    if (GameObject* menu = gameOverMenu.Get()) menu->SetActive(true);
    if (GameplayMenuController* hud = GameplayMenuController::instance.Get()) hud->HideMenu();
    UpdateCoins();
    if (GameLogic* logic = GameLogic::instance.Get()) logic->SubmitScore();
    InventoryController::Save();
    // Must follow UpdateCoins, which switches the double button on whatever the score is. Twice 0
    // is still 0, so no video is offered for it.
    if (MatchScore() <= 0) {
        GameObject* button = m_DoubleButton.Get() ? &m_DoubleButton->GetGameObject() : nullptr;
        SetClickable(button, false);
        SetPulse(button, false);
    }
    // Started for a score of 0 too, because this routine is also what brings up the no-thanks
    // button.
    StartRoutine(CloseRewardPanel());
}

void GameOverControllerDUV::UpdateCoins() {
    SetClickable(BodyChild(3), true);
    SetClickable(BodyChild(4), true);
    SetPulse(BodyChild(4), true);
    SetAmount(BodyChild(1), MatchScore());
    if (Text* all = m_TxtAllCoins.Get()) all->text = std::to_string(InventoryController::m_ObsCoins);
}

Routine GameOverControllerDUV::CloseRewardPanel() {
    co_await WaitForSecondsRealtime{2.0f};
    if (GameObject* noThanks = m_NoThanksButton.Get()) noThanks->SetActive(true);
    // Counted on top of the first 2 seconds, so the offer closes 5 seconds after the panel opened.
    // Only the button is switched off: a video asked for at second 4 can still be granted after
    // that.
    co_await WaitForSecondsRealtime{3.0f};
    GameObject* button = m_DoubleButton.Get() ? &m_DoubleButton->GetGameObject() : nullptr;
    SetClickable(button, false);
    SetPulse(button, false);
    co_await NextFrame{};
}

void GameOverControllerDUV::DoubleRewardClicked() {
    Invoke(ops::CallDoubleReward, 0.0f);
}

void GameOverControllerDUV::CallDoubleReward() {
    GameLogic* logic = GameLogic::instance.Get();
    // A request already made ends here, so repeated presses offer one video.
    if (!logic || logic->m_IsDouble) return;
    logic->m_IsDouble = true;
    AdsManager::Offer(EAdsZone::DoubleDUV);
}

// Updates the display and the grant only. A score of 9 reads 18 from here on, but the match keeps
// 9 until SubmitScore doubles it.
void GameOverControllerDUV::GetDoubleRewrad() {
    m_IsDoubleGranted = true;
    GameObject* button = BodyChild(4);
    SetClickable(button, false);
    SetPulse(button, false);
    if (button) button->GetTransform().SetLocalScale({1, 1, 1});
    SetAmount(BodyChild(1), 2 * MatchScore());
}

void GameOverControllerDUV::SubmitScore() {
    if (m_Submitted) return;
    // Set before any of the work, so a repeated press finds it and returns. PayUnclaimedReward
    // reads the same flag, so leaving after a collect pays nothing more.
    m_Submitted = true;
    GameLogic* logic = GameLogic::instance.Get();
    // Doubled only for a video watched to its reward, not for one merely asked for.
    if (logic && logic->m_IsDouble && m_IsDoubleGranted) logic->Score *= 2;
    // Read once, after the doubling, and used for both the coins and the report: a 9 with a
    // watched video is paid and sent as 18.
    const std::int32_t score = MatchScore();
    PayCoins(score);
    if (Text* all = m_TxtAllCoins.Get()) all->text = std::to_string(InventoryController::m_ObsCoins);
    if (logic) logic->m_IsDouble = false;
    if (SoundController* sound = SoundController::instance.Get())
        if (SoundProperties* buy = sound->m_BuySound.Get()) buy->PlayThis();
    if (logic) {
        logic->EndDUVTournament();
        if (DUV::DUV_DeepLinkManager* manager = DUV::DUV_DeepLinkManager::Instance())
            manager->SendRoundStatsToDUV(static_cast<float>(score), logic->MatchTime);
    } else
        Log::Error("GameOverControllerDUV: no match controller in this scene; the result cannot be reported");
}

// Here m_Submitted serves as the paid mark, the part m_IsRewardPaid plays in GameOverController.
void GameOverControllerDUV::PayUnclaimedReward() { PayUnclaimed(m_Submitted, gameOverMenu); }

void GameOverControllerDUV::Restart(int _Scene) {
    PlayButtonClick();
    // Comes before the load because the score belongs to the match in this scene; after a collect
    // it has nothing left to pay.
    PayUnclaimedReward();
    Time::SetTimeScale(1.0f);
    // Leaving without the submission ends the tournament (GameLogic::OnDestroy): a restarted
    // stadium plays an ordinary match, never a second try at the platform's score.
    SceneManager::LoadScene(_Scene == 0 ? 0 : EquippedStadiumScene());
}

void GameOverControllerDUV::Share() {
    PlayButtonClick();
}

const OperationTable& GameOverControllerDUV::Operations() const {
    // Built at the first call and shared by all instances. The ops::CallDoubleReward entry has to
    // keep the name that DoubleRewardClicked invokes.
    static const OperationTable table = OperationTable::For<GameOverControllerDUV>()
                                            .Add("ShowMenu", &GameOverControllerDUV::ShowMenu)
                                            .Add("UpdateCoins", &GameOverControllerDUV::UpdateCoins)
                                            .Add("DoubleRewardClicked", &GameOverControllerDUV::DoubleRewardClicked)
                                            .Add(ops::CallDoubleReward, &GameOverControllerDUV::CallDoubleReward)
                                            .Add("GetDoubleRewrad", &GameOverControllerDUV::GetDoubleRewrad)
                                            .Add("SubmitScore", &GameOverControllerDUV::SubmitScore)
                                            .Add("Restart", &GameOverControllerDUV::Restart)
                                            .Add("Share", &GameOverControllerDUV::Share);
    return table;
}

}  // namespace game
