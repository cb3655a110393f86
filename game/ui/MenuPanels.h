#pragma once
// The main menu's panels whose work lives in the folders above ui/: the daily gifts
// (rewards/DailyQuests), the coins panel (services/CoinsMenuController) and the game services'
// achievements and leaderboards (rewards/GameServicesController). Each derives from its kind
// here and takes the kind's slot when it is made, as it takes its own instance; the menu opens,
// closes and asks them through the slots, so it knows none of their classes.
#include "engine/core/Core.h"

namespace game {

class GiftsPanel : public engine::Component {
public:
    static inline engine::Handle<GiftsPanel> current;
    // Game seconds from the menu's start to the check that may offer a gift.
    static constexpr float kOfferDelay = 1.0f;

    virtual void OpenDailyQuest() = 0;
    virtual void CloseQuestPanel() = 0;
    // Its claim card or its ladder of gifts is on screen.
    virtual bool PanelShown() const = 0;
};

class CoinsPanel : public engine::Component {
public:
    static inline engine::Handle<CoinsPanel> current;

    virtual void EnableShop(bool enable) = 0;
    virtual void EnableShopLoading(bool enable) = 0;
    virtual bool PanelShown() const = 0;
};

class AchievementBoards : public engine::Component {
public:
    static inline engine::Handle<AchievementBoards> current;

    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderBoard() = 0;
};

}  // namespace game
