#pragma once
// The main menu scene's controller: brings up the long-lived controllers, counts startups and
// asks for a review every third one, shows the coins and the sound switch, and runs the menu's
// buttons. Starting a game type loads the equipped stadium. Escape on the bare menu asks
// whether to quit (the quit card), as a desktop program does.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/services/InAppReview.h"
#include "engine/ui/Ui.h"
#include "game/profile/EquippedStadium.h"

namespace game {

class ShopController;

class MenuController : public engine::Component {
public:
    static inline engine::Handle<MenuController> instance;

    engine::Handle<engine::GameObject> m_Menu;
    engine::Handle<engine::GameObject> m_CoinsButton;
    engine::Handle<engine::GameObject> m_LoadingMenu;
    std::vector<engine::Handle<engine::GameObject>> m_SoundMore;
    engine::Handle<engine::GameObject> m_PanelVideoLoading;
    engine::Handle<engine::GameObject> m_PanelVideoFailed;
    engine::Handle<engine::GameObject> m_ForceUpdate;
    // "Quit Curlshot?": QUIT (focused) and CANCEL.
    engine::Handle<engine::GameObject> m_QuitCard;
    engine::Handle<ShopController> m_ShopController;
    engine::Handle<engine::GameObject> m_PanelLeaderboard;
    engine::Handle<engine::GameObject> m_ButtonLeaderboard;
    engine::Handle<engine::GameObject> m_ButtonDailyGift;
    engine::Handle<engine::GameObject> m_SoundOn;
    engine::Handle<engine::GameObject> m_SoundOff;
    engine::Handle<engine::Text> m_CoinsTxt;
    // Service templates; an empty one is skipped (its controller comes with a later feature).
    engine::TemplateRef m_AdsController;
    engine::TemplateRef m_GSController;
    engine::TemplateRef m_SoundController;
    engine::TemplateRef m_LocalNotificationsController;
    bool m_ShopActivated = false;
    engine::Vector3 m_GiftButtonInitialPosition;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void Practice();
    void Tournament();
    void TimeAttack();
    void HowTo();
    void SoundUpdate();
    void OpenDailyGifts();
    void CloseDailyGifts();
    void OpenShop();
    void CloseShop();
    void OpenCoinsShop();
    void CloseCoinsShop();
    void BackToMenu();
    void ShowAchievements();
    void ShowLeaderboards();
    void PlayButtonClick();
    void OpenStoreLink();
    void AskToQuit();
    void UpdateSoundMore(bool _On);

    void Practice_Invoke();
    void Tournament_Invoke();
    void TimeAttack_Invoke();
    void HowTo_Invoke();
    void SoundUpdate_Invoke();
    void OpenDailyGifts_Invoke();
    void CloseDailyGifts_Invoke();
    void OpenShop_Invoke();
    void CloseShop_Invoke();
    void OpenCoinsShop_Invoke();
    void CloseCoinsShop_Invoke();

    void UpdateCoins();
    void AddCoinsFromADS(int count);
    void ChangeSound(bool _Option);
    void ShowInAppReview();
    void ButtonClicked(const std::string& _Function);

    const engine::OperationTable& Operations() const override;

private:
    engine::Routine StartMenu();
    engine::Routine StartLevel();
    engine::Routine InAppReviewRoutine();
    // A panel of the menu is open over it (the daily gift, the shop, the coins, an ad, a notice).
    bool OtherPanelOpen() const;

    std::shared_ptr<engine::ReviewManager> _reviewManager;
    std::shared_ptr<engine::ReviewInfo> _playReviewInfo;
};

}  // namespace game
