#pragma once
// A world for the advertising flows: the real menu and stadium scenes, a scripted ad service
// behind every AdsManager made, and a stand-in for the screens of other features that route
// their rewards through the manager's hooks.
#include <memory>
#include <vector>

#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/UrlOpener.h"
#include "game/rewards/GameOverController.h"
#include "game/services/AdsManager.h"
#include "game/services/CoinsMenuController.h"
#include "game/ui/MenuController.h"
#include "tests/match/MatchFixture.h"

namespace adstest {

using namespace matchtest;
using game::AdsManager;
using game::EAdsZone;
using game::GameOverController;
using game::InventoryController;
using game::MenuController;

// A screen of another feature (the daily reward panel, the tournament panel): its double flag,
// and whether its reward was granted.
class FakeOffer : public Component {
public:
    EAdsZone zone = EAdsZone::DoubleDaily;
    bool m_IsDouble = false;
    bool granted = false;
    int grants = 0;
    void OnStart() override {
        AdsManager::SetRouteTarget(zone, *this,
                                   {[this] {
                                        granted = true;
                                        ++grants;
                                    },
                                    [this] {
                                        if (!granted) m_IsDouble = false;
                                    }});
    }
    void OnDestroy() override { AdsManager::ClearRouteTarget(zone, *this); }
};

class AdsTest : public MatchTest {
protected:
    AdsTest() {
        StoreDailyGiftClaimedNow();
        engine.ProvideFactory<AdService>([this] {
            auto service = std::make_shared<ScriptedAdService>(&engine);
            if (setup) setup(*service);
            services.push_back(service);
            return service;
        });
        opener = std::make_shared<RecordingUrlOpener>();
        engine.Provide<UrlOpener>(opener);
    }
    ~AdsTest() override {
        Analytics::WaitForPendingChecks();
    }

    // The menu through its start routine, with the manager it creates started and loaded.
    MenuController& OpenMenu() {
        EXPECT_TRUE(engine.LoadSceneNow(0));
        Frames(40);
        MenuController* menu = MenuController::instance.Get();
        EXPECT_NE(menu, nullptr);
        EXPECT_NE(AdsManager::instance.Get(), nullptr);
        return *menu;
    }
    // A manager made by hand (a stadium has none of its own), run until its first loads are in.
    AdsManager& StartManager() {
        AdsManager& m = GameObject::Create("AdsTemplate").AddComponent<AdsManager>();
        Frames(4);
        return m;
    }
    // The stadium at its match end with the given score, its panel open.
    GameOverController& EndMatch(int score) {
        StartMatch(GameType::Tournament);
        WaitForPlay();
        Logic()->Score = score;
        Logic()->GameOver();
        EXPECT_TRUE(RunUntil([] { return Global::m_GameOver && Shown(GameOverController::instance->gameOverMenu); },
                             600));
        return *GameOverController::instance;
    }
    ScriptedAdService& Ads() { return *services.back(); }
    // Events reach the manager on the next frames: the queue pass, the next update, the end of
    // that frame.
    void Settle() { Frames(3); }

    static std::string Amount(GameOverController& over) {
        return over.m_RewardPanel->GetTransform().GetChild(0)->GetChild(1)->GetGameObject().GetComponent<Text>()->text;
    }
    static bool Shown(const Handle<GameObject>& o) { return o.Get() && o->ActiveInHierarchy(); }
    static bool HudFailed() { return Hud() && Shown(Hud()->m_PanelVideoFailed); }
    static bool HudLoading() { return Hud() && Shown(Hud()->m_PanelVideoLoading); }
    static bool MenuFailed() { return MenuController::instance && Shown(MenuController::instance->m_PanelVideoFailed); }
    static bool MenuLoading() {
        return MenuController::instance && Shown(MenuController::instance->m_PanelVideoLoading);
    }

    std::function<void(ScriptedAdService&)> setup;
    std::vector<std::shared_ptr<ScriptedAdService>> services;
    std::shared_ptr<RecordingUrlOpener> opener;
};

}  // namespace adstest
