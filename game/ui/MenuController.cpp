/*
 * Runs the menu in two halves. StartMenu prepares the scene once behind the loading panel, and
 * button methods then queue their work by name through ButtonClicked, to run after the click delay
 * in the matching _Invoke method. Buttons that begin a match store the game type in Global and end
 * in StartLevel, which loads the stadium scene. Panels outside this class are reached through
 * their current slots and handles, tested for null before use. The coins and the sound option live
 * in InventoryController, so what the menu shows is a copy to refresh after a change.
 */
#include "game/ui/MenuController.h"

#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/services/Analytics.h"
#include "engine/services/UrlOpener.h"
#include "engine/ui/Overlay.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Overlay.h"
#include "game/profile/CleanPreviousData.h"
#include "game/profile/InventoryController.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/ConfirmCard.h"
#include "game/ui/GameSettings.h"
#include "game/ui/MenuPanels.h"
#include "game/ui/PauseMenuController.h"
#include "game/ui/ShopController.h"
#include "game/ui/SoundController.h"
#include "game/util/Global.h"
#include "game/util/Names.h"

namespace game {

using namespace engine;

namespace {

// An empty handle is ignored, so a scene built without one of the optional panels or buttons still
// runs the rest of a method.
void SetShown(const Handle<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

// Takes the member pointer of a sound, not the sound itself, so the controller is looked up at the
// moment of playing. With no controller, or with that slot empty, nothing plays.
void PlaySlot(Handle<SoundProperties> SoundController::*slot) {
    if (SoundController* sound = SoundController::instance.Get())
        if (SoundProperties* s = (sound->*slot).Get()) s->PlayThis();
}

// A long-lived controller from its template, unless one exists or the template is not there
// yet (its feature has not landed): then the step is skipped.
template <typename Probe>
void CreateIfMissing(const TemplateRef& recipe, Probe exists) {
    if (exists() || !recipe) return;
    Instantiate(recipe);
}

// Shifts the object relative to where it is now, in its parent's space; a negative dy moves it
// down.
void MoveUp(GameObject& o, float dy) {
    Transform& t = o.GetTransform();
    Vector3 p = t.LocalPosition();
    p.y += dy;
    t.SetLocalPosition(p);
}

}  // namespace

void MenuController::OnCreate() {
    instance = this;
}

// Clears the platform tournament flag before the menu's routine begins, so a match started from a
// button here is not taken for one that came by link.
void MenuController::OnStart() {
    // Whatever way a platform match was left, the menu plays ordinary matches until the next
    // link starts one.
    if (Global::m_IsDUVTournament) {
        Log::Info("SetDUVTournament - False (back in the menu without a submission)");
        Global::m_IsDUVTournament = false;
    }
    StartRoutine(StartMenu());
}

// Everything up to the wait runs in one go while the loading panel is up. The order matters: the
// long-lived controllers are created before the steps that use them, and the panel is taken away
// last.
Routine MenuController::StartMenu() {
    CleanPreviousData();
    Application::SetTargetFrameRate(60);
    // The player's settings: their frame cap, volumes and quality win over the default.
    GameSettings::Current().Apply(Engine::Current());
    SetShown(m_LoadingMenu, true);
    if (GameObject* gift = m_ButtonDailyGift.Get()) m_GiftButtonInitialPosition = gift->GetTransform().LocalPosition();
    // A match is watched, not touched, between swipes: the display must not dim under it.
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    SetShown(m_PanelLeaderboard, true);
    if (GameObject* gift = m_ButtonDailyGift.Get()) gift->GetTransform().SetLocalPosition(m_GiftButtonInitialPosition);
    CreateIfMissing(m_GSController, [] { return AchievementBoards::current.Get() != nullptr; });
    Global::SetAchievements();

    // The callback captures nothing of this menu, so it does not depend on the scene still being
    // there when the answer comes. On failure m_AnalyticsApp keeps the value it had.
    Analytics::CheckAndFixDependenciesAsync([](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            Global::m_AnalyticsApp.store(Analytics::DefaultInstance());
        } else {
            Log::Error(std::string("Could not resolve all analytics dependencies: ") + DependencyStatusName(status));
        }
    });

    // This controller and the notifications one are looked for by object name, so renaming their
    // objects would make the menu create a second one on its next start.
    CreateIfMissing(m_AdsController, [] { return GameObject::Find("AdsManager") != nullptr; });
    CreateIfMissing(m_LocalNotificationsController,
                    [] { return GameObject::Find("LocalNotificationController") != nullptr; });
    // Has to come before StopGameSound and ChangeSound below: both skip their sound calls without
    // a word while there is no controller.
    CreateIfMissing(m_SoundController, [] { return SoundController::instance.Get() != nullptr; });

    UpdateCoins();
    if (SoundController* sound = SoundController::instance.Get()) sound->StopGameSound();
    // Feeds the stored option back through ChangeSound, so the on and off icons match it and the
    // menu sound is asked for in the same step.
    ChangeSound(InventoryController::m_SoundOption);

    // The flag is cleared here, so coming back to the menu from a match does not count as another
    // startup. The new count decides the review: 1 and 2 do not ask, 3 does, 4 and 5 do not, 6
    // does.
    if (Global::m_IsNewStartup) {
        Global::SetStartupCount(Global::GetStartupCount() + 1);
        Global::m_IsNewStartup = false;
        const std::int32_t count = Global::GetStartupCount();
        if (count >= 1 && count % 3 == 0) ShowInAppReview();
    }
    SetShown(m_CoinsButton, true);
    // Keeps the loading panel up for half a second more. The review routine may already be running
    // by now; it treats this panel as an open one and waits for it too.
    co_await WaitForSecondsRealtime{0.5f};
    SetShown(m_LoadingMenu, false);
}

void MenuController::OnUpdate() {
    // A pad's Start on the bare menu asks what the back key asks there; under a panel it waits.
    const bool start = Input::GetPadButtonDown(PadButton::Start) && !Overlay::ModalOpen();
    if ((Input::GetKeyDown(Key::Escape) || start) && !CloseOnBack::TakesBack()) AskToQuit();
}

// A desktop program does not vanish on a stray Escape: it asks first.
void MenuController::AskToQuit() {
    if (!m_QuitCard.Get()) {
        Application::Quit();
        return;
    }
    CloseOnBack::TookBack();
    ConfirmCard::Open(m_QuitCard);
}

// --- buttons ---------------------------------------------------------------------------------

void MenuController::ButtonClicked(const std::string& _Function) {
    game::PlayButtonClick();
    Invoke(_Function, ClickDelay());
}

void MenuController::Practice() { ButtonClicked(ops::Practice_Invoke); }
void MenuController::Tournament() {
    // The loading panel goes up at the click, so it also covers the click delay. StartLevel shows
    // it again, which changes nothing.
    SetShown(m_LoadingMenu, true);
    ButtonClicked(ops::Tournament_Invoke);
}
void MenuController::TimeAttack() {
    SetShown(m_LoadingMenu, true);
    ButtonClicked(ops::TimeAttack_Invoke);
}
void MenuController::HowTo() { ButtonClicked(ops::HowTo_Invoke); }
void MenuController::SoundUpdate() { ButtonClicked(ops::SoundUpdate_Invoke); }
void MenuController::OpenDailyGifts() { ButtonClicked(ops::OpenDailyGifts_Invoke); }
void MenuController::CloseDailyGifts() { ButtonClicked(ops::CloseDailyGifts_Invoke); }
void MenuController::OpenShop() { ButtonClicked(ops::OpenShop_Invoke); }
void MenuController::CloseShop() { ButtonClicked(ops::CloseShop_Invoke); }
void MenuController::OpenCoinsShop() { ButtonClicked(ops::OpenCoinsShop_Invoke); }
void MenuController::CloseCoinsShop() { ButtonClicked(ops::CloseCoinsShop_Invoke); }

// The game types share one stadium scene, so m_GameType is what tells them apart after the load.
// It must be set before StartLevel runs.
void MenuController::Practice_Invoke() {
    Global::m_GameType = GameType::Practice;
    StartRoutine(StartLevel());
}
void MenuController::Tournament_Invoke() {
    Global::m_GameType = GameType::Tournament;
    StartRoutine(StartLevel());
}
void MenuController::TimeAttack_Invoke() {
    Global::m_GameType = GameType::TimeAttack;
    StartRoutine(StartLevel());
}
void MenuController::HowTo_Invoke() {
    Global::m_GameType = GameType::Tutorial;
    // Stored as the text "false", not as a number or a flag, so a reader has to compare strings.
    // It is saved before the level loads, so the mark is kept even if the program ends during the
    // tutorial.
    PlayerPrefs::SetString("FirstLaunch", "false");
    PlayerPrefs::Save();
    StartRoutine(StartLevel());
}

// The icon on screen is the switch's state: with the on icon visible the sound goes off, otherwise
// on. If the scene has no on icon, the result is always on.
void MenuController::SoundUpdate_Invoke() {
    GameObject* on = m_SoundOn.Get();
    ChangeSound(!(on && on->ActiveInHierarchy()));
}

void MenuController::OpenDailyGifts_Invoke() {
    SetShown(m_Menu, false);
    SetShown(m_CoinsButton, false);
    if (GiftsPanel* quests = GiftsPanel::current.Get()) quests->OpenDailyQuest();
}

// Undoes OpenDailyGifts_Invoke in reverse order. The menu and the coins button come back even when
// there is no gifts panel to close.
void MenuController::CloseDailyGifts_Invoke() {
    if (GiftsPanel* quests = GiftsPanel::current.Get()) quests->CloseQuestPanel();
    SetShown(m_CoinsButton, true);
    SetShown(m_Menu, true);
}
void MenuController::OpenShop_Invoke() {
    // Checked before anything is hidden, so a scene without a shop keeps its menu on screen and
    // only logs the error.
    ShopController* shop = m_ShopController.Get();
    if (!shop) {
        Log::Error("Menu: the scene has no shop to open");
        return;
    }
    shop->EnableShopLoading(true);
    SetShown(m_CoinsButton, false);
    SetShown(m_Menu, false);
    shop->EnableShop(true);
}
// Brings the menu back whether or not a shop exists. Clearing m_ShopActivated makes the coins
// panel trade places with the main panel afterwards.
void MenuController::CloseShop_Invoke() {
    if (ShopController* shop = m_ShopController.Get()) {
        shop->EnableShopLoading(true);
        shop->EnableShop(false);
    }
    SetShown(m_CoinsButton, true);
    SetShown(m_Menu, true);
    m_ShopActivated = false;
}
// The coins panel takes the place of the main panel (or of the shop while m_ShopActivated is
// set, which nothing sets: the shop closes itself before it sends the player here) and gives it
// back.
void MenuController::OpenCoinsShop_Invoke() {
    CoinsPanel* coins = CoinsPanel::current.Get();
    // Without the panel there is nothing to show in the main panel's place.
    if (!coins) {
        Log::Warning("Menu: this scene has no coins panel; the menu stays as it is");
        return;
    }
    coins->EnableShopLoading(true);
    if (!m_ShopActivated)
        SetShown(m_Menu, false);
    else if (ShopController* shop = m_ShopController.Get())
        shop->EnableShop(false);
    coins->EnableShop(true);
    SetShown(m_CoinsButton, false);
}
// The mirror of OpenCoinsShop_Invoke, and it must test m_ShopActivated the same way, or it would
// bring back a different panel from the one that was hidden. What lies underneath is shown first
// and the coins panel closed after it, and the menu returns even without a coins panel.
void MenuController::CloseCoinsShop_Invoke() {
    CoinsPanel* coins = CoinsPanel::current.Get();
    if (coins) coins->EnableShopLoading(true);
    if (!m_ShopActivated)
        SetShown(m_Menu, true);
    else if (ShopController* shop = m_ShopController.Get())
        shop->EnableShop(true);
    if (coins) coins->EnableShop(false);
    SetShown(m_CoinsButton, true);
}

void MenuController::BackToMenu() {
    game::PlayButtonClick();
    StartRoutine(StartLevel());
}

// Acts at once, without the click delay of the other buttons. Without an AchievementBoards only
// the click is heard.
void MenuController::ShowAchievements() {
    game::PlayButtonClick();
    if (AchievementBoards* gs = AchievementBoards::current.Get()) gs->ShowAchievementsUI();
}
void MenuController::ShowLeaderboards() {
    game::PlayButtonClick();
    if (AchievementBoards* gs = AchievementBoards::current.Get()) gs->ShowLeaderBoard();
}
void MenuController::PlayButtonClick() { game::PlayButtonClick(); }

void MenuController::OpenStoreLink() {
    UrlOpener::Current().Open(Global::m_StoreLink);
}

// Makes room for, or closes up after, the extra sound buttons. The shifts are relative: true
// raises m_SoundMore by 115 and the shop buttons by 135, and false takes the same amounts off
// again. Calls must therefore alternate, since two of the same kind in a row would add up to 230
// and 270.
void MenuController::UpdateSoundMore(bool _On) {
    for (const Handle<GameObject>& h : m_SoundMore)
        if (GameObject* o = h.Get()) MoveUp(*o, _On ? 115.0f : -115.0f);
    if (ShopController* shop = m_ShopController.Get())
        for (const Handle<Button>& h : shop->m_ShopButtons)
            if (Button* b = h.Get()) MoveUp(b->GetGameObject(), _On ? 135.0f : -135.0f);
}

// --- state -----------------------------------------------------------------------------------

void MenuController::UpdateCoins() {
    if (Text* text = m_CoinsTxt.Get()) text->text = std::to_string(InventoryController::m_ObsCoins);
}

// The coins are added and saved before the label is refreshed. count is used as given, with no
// check of its sign or size.
void MenuController::AddCoinsFromADS(int count) {
    PlaySlot(&SoundController::m_BuySound);
    InventoryController::m_ObsCoins += count;
    InventoryController::Save();
    UpdateCoins();
}

// Keeps the stored option and the two icons in step, which SoundUpdate_Invoke relies on when it
// reads the on icon. PlayMenuSound is called for both values, after the option has been stored.
void MenuController::ChangeSound(bool _Option) {
    InventoryController::m_SoundOption = _Option;
    SetShown(m_SoundOn, _Option);
    SetShown(m_SoundOff, !_Option);
    if (SoundController* sound = SoundController::instance.Get()) sound->PlayMenuSound();
    InventoryController::Save();
}

// The scene is picked before the wait, so the stadium equipped at the call is the one loaded. The
// short pause gives the loading panel time to appear before the load begins.
Routine MenuController::StartLevel() {
    const int scene = EquippedStadiumScene();
    SetShown(m_LoadingMenu, true);
    co_await WaitForSeconds{0.2f};
    if (SoundController* sound = SoundController::instance.Get()) sound->StopMenuSound();
    SceneManager::LoadScene(scene);
}

// --- in-app review ---------------------------------------------------------------------------

bool MenuController::OtherPanelOpen() const {
    // A missing panel counts as closed. The test is on the whole hierarchy, so a panel that is
    // switched on under a hidden parent does not hold the review back.
    const auto shown = [](const GameObject* o) { return o && o->ActiveInHierarchy(); };
    if (Overlay::ModalOpen()) return true;
    for (const Handle<GameObject>* panel :
         {&m_LoadingMenu, &m_ForceUpdate, &m_PanelVideoLoading, &m_PanelVideoFailed, &m_QuitCard})
        if (shown(panel->Get())) return true;
    if (const GiftsPanel* daily = GiftsPanel::current.Get())
        if (daily->PanelShown()) return true;
    if (const ShopController* shop = ShopController::instance.Get())
        if (shown(shop->m_ShopMenu.Get())) return true;
    if (const CoinsPanel* coins = CoinsPanel::current.Get())
        if (coins->PanelShown()) return true;
    return false;
}

void MenuController::ShowInAppReview() {
    StartRoutine(InAppReviewRoutine());
}

// Works in two stages: it asks for a ReviewInfo, then launches the dialog with it once the menu is
// bare. An error at either stage is logged and ends the routine, with no second try. The manager
// is made on first use and kept for later requests.
Routine MenuController::InAppReviewRoutine() {
    if (!_reviewManager) _reviewManager = ReviewManager::Create();
    std::shared_ptr<ReviewRequest> request = _reviewManager->RequestReviewFlow();
    co_await WaitFor{request};
    if (request->error != ReviewErrorCode::NoError) {
        Log::Info(std::string("InAppReviewRoutine Error - ") + ReviewErrorCodeName(request->error));
        co_return;
    }
    _playReviewInfo = request->result;
    if (!_playReviewInfo) {
        Log::Info("InAppReviewRoutine Error - Review Info is NULL");
        co_return;
    }
    // The rating dialog never opens over another panel: it waits for the daily gift's check a
    // second into the menu, then for whatever is open (the Day 1 gift, the shop, an ad) to
    // close. Leaving the menu first drops it with the menu's routines.
    co_await WaitForSeconds{GiftsPanel::kOfferDelay};
    // The gift check falls due after the same delay, so one more frame lets it open its panel
    // first. Without it the test below could find the menu bare just before the gift appears.
    co_await NextFrame{};
    co_await WaitUntil{[this] { return !OtherPanelOpen(); }};
    // The info is a member shared by every run of this routine. If ShowInAppReview was called
    // twice, the run that finished first has already cleared it, and this one stops here.
    if (!_playReviewInfo) {
        co_return;
    }
    std::shared_ptr<ReviewLaunch> launch = _reviewManager->LaunchReviewFlow(_playReviewInfo);
    co_await WaitFor{launch};
    // An info serves one launch and is dropped whether the launch worked or failed; the next
    // review asks for a new one.
    _playReviewInfo.reset();
    if (launch->error != ReviewErrorCode::NoError) {
        Log::Info(std::string("InAppReviewRoutine Error - ") + ReviewErrorCodeName(launch->error));
        co_return;
    }
    Log::Info(std::string("InAppReviewRoutine Success - ") + (launch->success ? "True" : "False"));
}

// Maps names to methods for calls made by string; the table is built once, at the first call. The
// ops entries are the targets of ButtonClicked, so a new delayed button needs its _Invoke method
// added here as well.
const OperationTable& MenuController::Operations() const {
    static const OperationTable table = OperationTable::For<MenuController>()
                                            .Add("CloseDailyGifts", &MenuController::CloseDailyGifts)
                                            .Add("CloseShop", &MenuController::CloseShop)
                                            .Add("OpenCoinsShop", &MenuController::OpenCoinsShop)
                                            .Add("CloseCoinsShop", &MenuController::CloseCoinsShop)
                                            .Add("BackToMenu", &MenuController::BackToMenu)
                                            .Add("PlayButtonClick", &MenuController::PlayButtonClick)
                                            .Add("UpdateSoundMore", &MenuController::UpdateSoundMore)
                                            .Add(ops::Practice_Invoke, &MenuController::Practice_Invoke)
                                            .Add(ops::Tournament_Invoke, &MenuController::Tournament_Invoke)
                                            .Add(ops::TimeAttack_Invoke, &MenuController::TimeAttack_Invoke)
                                            .Add(ops::HowTo_Invoke, &MenuController::HowTo_Invoke)
                                            .Add(ops::SoundUpdate_Invoke, &MenuController::SoundUpdate_Invoke)
                                            .Add(ops::OpenDailyGifts_Invoke, &MenuController::OpenDailyGifts_Invoke)
                                            .Add(ops::CloseDailyGifts_Invoke, &MenuController::CloseDailyGifts_Invoke)
                                            .Add(ops::OpenShop_Invoke, &MenuController::OpenShop_Invoke)
                                            .Add(ops::CloseShop_Invoke, &MenuController::CloseShop_Invoke)
                                            .Add(ops::OpenCoinsShop_Invoke, &MenuController::OpenCoinsShop_Invoke)
                                            .Add(ops::CloseCoinsShop_Invoke, &MenuController::CloseCoinsShop_Invoke)
                                            .Add("UpdateCoins", &MenuController::UpdateCoins)
                                            .Add("AddCoinsFromADS", &MenuController::AddCoinsFromADS)
                                            .Add("ChangeSound", &MenuController::ChangeSound)
                                            .Add("ShowInAppReview", &MenuController::ShowInAppReview)
                                            .Add("ButtonClicked", &MenuController::ButtonClicked);
    return table;
}

}  // namespace game
