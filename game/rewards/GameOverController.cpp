/*
 * Runs the end of an ordinary match, from the final score to the coins it pays. ShowMenu fills the
 * panel, then submits the score, saves and may open a revive offer. The coins go out through
 * ClaimReward, or through PayUnclaimedReward when the player leaves without claiming;
 * m_IsRewardPaid links the two so that one reward is paid once. The tripled claim needs two marks:
 * CallDoubleReward sets the match's m_IsDouble when the video is asked for, GetDoubleRewrad sets
 * m_IsDoubleGranted when it has been earned, and ClaimReward uses up both.
 */
#include "game/rewards/GameOverController.h"

#include <string>

#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/rewards/AttentionPulse.h"
#include "game/rewards/MatchEndParts.h"
#include "game/services/AdsManager.h"
#include "game/ui/GameplayMenuController.h"
#include "game/ui/MenuController.h"
#include "game/ui/NativeScreenshotSharing.h"
#include "game/ui/PauseMenuController.h"
#include "game/ui/SoundController.h"
#include "game/util/Names.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;

namespace {

// A handle with no text behind it is skipped, so a label can be left out of the scene.
void SetText(const Handle<Text>& text, std::int32_t value) {
    if (Text* t = text.Get()) t->text = std::to_string(value);
}

using matchend::MatchScore;
using matchend::PayCoins;
using matchend::PayUnclaimed;

}  // namespace

void GameOverController::OnCreate() {
    instance = this;
    matchend::TakeDoubleRoute(EAdsZone::DoubleWin, *this);
}

// Gives the route back, so a late video reward is not sent to a panel that is gone.
void GameOverController::OnDestroy() {
    AdsManager::ClearRouteTarget(EAdsZone::DoubleWin, *this);
}

// Walks from the panel to its first child, then to that child's numbered child, and gives null if
// any step is missing: a body of four children answers index 3 but gives null for 4. Only the
// upper end is checked, so the index must be 0 or more.
GameObject* GameOverController::BodyChild(int index) const {
    GameObject* panel = m_RewardPanel.Get();
    if (!panel || panel->GetTransform().ChildCount() < 1) return nullptr;
    Transform& body = *panel->GetTransform().GetChild(0);
    if (body.ChildCount() <= index) return nullptr;
    return &body.GetChild(index)->GetGameObject();
}

void GameOverController::ShowMenu() {
    if (GameObject* menu = gameOverMenu.Get()) menu->SetActive(true);
    if (GameplayMenuController* hud = GameplayMenuController::instance.Get()) hud->HideMenu();
    SetText(txt_Score, MatchScore());
    UpdateCoins();
    // Has to come before SubmitScore: once a record of 12 is stored, 12 > 12 is false and the new
    // best would go unnoticed.
    ShowBest();
    if (GameLogic* logic = GameLogic::instance.Get()) logic->SubmitScore();
    InventoryController::Save();
    // UpdateCoins has just drawn this value, so it must run first. Draws of 3, 6 and 9 open the
    // offer, and a score of 0 never does.
    if (MatchScore() > 0 && m_RandomValue % 3 == 0) {
        if (GameObject* revive = m_RevivePanel.Get()) revive->SetActive(true);
        StartRoutine(CloseRewardPanel());
    }
}

void GameOverController::ShowBest() {
    // With no match controller the type falls back to Practice, which hides the row. The best
    // picked below for a type without scoring is therefore not seen.
    const GameLogic* logic = GameLogic::instance.Get();
    const GameType type = logic ? logic->gameType : GameType::Practice;
    const bool scored = type == GameType::Tournament || type == GameType::TimeAttack;
    const std::int32_t best =
        type == GameType::Tournament ? InventoryController::m_ObsTourHighScore : InventoryController::m_ObsTimeHighScore;
    // Beating the best takes a strictly higher score: against a stored 20, a 20 is no new best and
    // a 21 is.
    m_IsNewBest = scored && MatchScore() > best;
    if (GameObject* row = m_BestRow.Get()) row->SetActive(scored);
    if (Text* caption = m_TxtBestCaption.Get()) {
        caption->text = m_IsNewBest ? T("over.newBest") : T("over.best");
        caption->color = m_IsNewBest ? Color::Hex(0xFFD23F) : Color::White();
    }
    // On a new best the row shows this match's score, not the one it beat.
    SetText(m_TxtBest, m_IsNewBest ? MatchScore() : best);
}

void GameOverController::UpdateCoins() {
    SetClickable(BodyChild(3), true);
    // Three times nothing is nothing: no video is offered for a reward of 0, as on the
    // platform's panel.
    const bool worthAVideo = MatchScore() > 0;
    SetClickable(BodyChild(4), worthAVideo);
    SetPulse(BodyChild(4), worthAVideo);
    if (GameObject* amount = BodyChild(1))
        if (Text* t = amount->GetComponent<Text>()) t->text = std::to_string(MatchScore());
    SetText(m_TxtCoins, MatchScore());
    SetText(m_TxtAllCoins, InventoryController::m_ObsCoins);
    m_RandomValue = Random::Range(1, 10);
}

Routine GameOverController::CloseRewardPanel() {
    co_await WaitForSecondsRealtime{5.0f};
    if (GameObject* revive = m_RevivePanel.Get()) revive->SetActive(false);
}

// The multiplied score is written back to the match before MatchScore is read, so the payment and
// the coin text agree: 7 becomes 21 in both.
void GameOverController::ClaimReward() {
    GameLogic* logic = GameLogic::instance.Get();
    // Tripled only for a video that earned its reward: the flag alone is set before the video
    // plays, so a claim pressed while it ends would otherwise pay for nothing.
    if (logic && logic->m_IsDouble && m_IsDoubleGranted) logic->Score *= 3;
    const std::int32_t score = MatchScore();
    PayCoins(score);
    SetText(m_TxtCoins, score);
    SetText(m_TxtAllCoins, InventoryController::m_ObsCoins);
    if (GameObject* panel = m_RewardPanel.Get()) panel->SetActive(false);
    // A revive now would carry the tripled score into the next match and its best score.
    if (GameObject* revive = m_RevivePanel.Get()) revive->SetActive(false);
    // Tells PayUnclaimedReward, which still runs when the scene is left, that nothing is owed.
    m_IsRewardPaid = true;
    if (logic) logic->m_IsDouble = false;
    m_IsDoubleGranted = false;
    if (SoundController* sound = SoundController::instance.Get())
        if (SoundProperties* buy = sound->m_BuySound.Get()) buy->PlayThis();
}

void GameOverController::DoubleRewardClicked() {
    Invoke(ops::CallDoubleReward, 0.0f);
}

void GameOverController::CallDoubleReward() {
    GameLogic* logic = GameLogic::instance.Get();
    // The flag doubles as a lock: a second press returns here, before another video is offered.
    if (!logic || logic->m_IsDouble) return;
    logic->m_IsDouble = true;
    AdsManager::Offer(EAdsZone::DoubleWin);
}

// Changes what the panel shows, not the score: 7 reads as 21 here while the match still holds 7
// until ClaimReward multiplies it.
void GameOverController::GetDoubleRewrad() {
    m_IsDoubleGranted = true;
    GameObject* button = BodyChild(4);
    SetClickable(button, false);
    SetPulse(button, false);
    if (button) button->GetTransform().SetLocalScale({1, 1, 1});
    if (GameObject* amount = BodyChild(1))
        if (Text* t = amount->GetComponent<Text>()) t->text = std::to_string(3 * MatchScore());
}

void GameOverController::ShowVideo() {
    // The routine started by ShowMenu may still be waiting; it then hides an offer that is already
    // hidden.
    if (GameObject* revive = m_RevivePanel.Get()) revive->SetActive(false);
    AdsManager::Offer(EAdsZone::Revive);
}

void GameOverController::Restart(int _Scene) {
    PlayButtonClick();
    // Paid before the scene is loaded, while the match that holds the score still exists.
    PayUnclaimedReward();
    Time::SetTimeScale(1.0f);
    // The argument is a choice, not a scene index: 0 loads scene 0, and any other value loads the
    // equipped stadium.
    if (_Scene == 0)
        SceneManager::LoadScene(0);
    else
        SceneManager::LoadScene(EquippedStadiumScene());
}

// Restart, OnLeave and OnApplicationQuit all end up here, and one exit can pass through more than
// one of them; the shared flag keeps the later calls from paying again.
void GameOverController::PayUnclaimedReward() { PayUnclaimed(m_IsRewardPaid, gameOverMenu); }

void GameOverController::Share() {
    PlayButtonClick();
    // The result as the player sees it, with the store link.
    if (NativeScreenshotSharing* sharing = NativeScreenshotSharing::m_Instance.Get()) {
        sharing->screenshotLine = NativeScreenshotSharing::ResultLine(MatchScore());
        sharing->OnShareButtonClick(0.0f);
    }
    else
        Log::Warning("GameOverController: no sharing in this scene; nothing shared");
}

const OperationTable& GameOverController::Operations() const {
    static const OperationTable table = OperationTable::For<GameOverController>()
                                            .Add("ShowMenu", &GameOverController::ShowMenu)
                                            .Add("UpdateCoins", &GameOverController::UpdateCoins)
                                            .Add(ops::CallDoubleReward, &GameOverController::CallDoubleReward)
                                            .Add("GetDoubleRewrad", &GameOverController::GetDoubleRewrad);
    return table;
}

}  // namespace game
