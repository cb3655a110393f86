// The daily gift on the real main menu, with the wall clock held: what the ladder offers for
// a stored step and a time since the reference moment, the claim and its triple, the
// countdowns, a clock set back, broken stored data, a zone change, and the reminders set on
// pause and quit.
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalNotifications.h"
#include "game/rewards/DailyQuests.h"
#include "game/rewards/LocalNotificationController.h"
#include "game/ui/MenuController.h"
#include "game/util/PrefKeys.h"
#include "tests/match/MatchFixture.h"

namespace {

using namespace matchtest;
using game::DailyQuests;
using game::InventoryController;
namespace keys = game::keys;

// The zone in use while it lives (a POSIX TZ rule needs no zone database).
class ScopedZone {
public:
    explicit ScopedZone(const char* tz) {
        if (const char* old = getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

const DateTime kStart = DateTime::FromParts(2026, 12, 24, 10, 0, 0);

class DailyQuestsTest : public MatchTest {
protected:
    DailyQuestsTest() {
        notes = std::make_shared<ScriptedNotificationService>();
        engine.Provide<NotificationService>(notes);
        // The one-time clean-up of old keys has run in an earlier launch.
        PlayerPrefs::SetInt(keys::CleanPreviousData, 1);
        PlayerPrefs::SetString(keys::LastSavedCulture, "en-US");
        engine.ProvideFactory<AdService>([this] {
            auto service = std::make_shared<ScriptedAdService>(&engine);
            ads.push_back(service);
            return service;
        });
    }
    ~DailyQuestsTest() override {
        // The menu's analytics check writes into this test's data folder from a worker.
        Analytics::WaitForPendingChecks();
    }

    // Progress as a claim `hoursAgo` before the clock would have stored it.
    void Stored(int count, double hoursAgo) {
        PlayerPrefs::SetInt(keys::DailyBonusCount, count);
        PlayerPrefs::SetString(keys::LastPlayedDate, Global::m_LocalCulture.FormatGeneralDateTime(
                                                         DateTime::Now() - TimeSpan::FromHours(hoursAgo)));
    }
    // The menu, through the gift's start routine (1 s after the scene starts).
    DailyQuests& OpenMenu() {
        EXPECT_TRUE(engine.LoadSceneNow(0));
        Frames(70);
        DailyQuests* quests = DailyQuests::m_Instance.Get();
        EXPECT_NE(quests, nullptr);
        return *quests;
    }
    // As if the game were started again over the same data folder.
    void Relaunch() {
        harness::RestartGame();
    }

    static GameObject* Body(DailyQuests& q, int child) {
        Transform& body = *q.m_ClaimMenu->GetTransform().GetChild(0);
        return &body.GetChild(child)->GetGameObject();
    }
    static std::string TextOf(GameObject* o) { return o->GetComponent<Text>()->text; }
    static bool Offered(DailyQuests& q) { return q.m_ClaimMenu->ActiveInHierarchy(); }
    static std::string Title(DailyQuests& q) { return TextOf(Body(q, 0)); }
    static bool TileShows(DailyQuests& q, int tile, int child) {
        return q.m_GiftsPanel->GetTransform().GetChild(tile)->GetChild(child)->GetGameObject().ActiveSelf();
    }

    const ScopedZone zone{"UTC0"};
    ScopedWallClock clock{kStart};
    std::shared_ptr<ScriptedNotificationService> notes;
    std::vector<std::shared_ptr<ScriptedAdService>> ads;
};

TEST_F(DailyQuestsTest, TheStoredStepAndTheTimeSinceTheReferenceDecideTheOffer) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        double hoursAgo;
        const char* offer;  // the claim panel's title, or null for none
        int storedAfter;
    } cases[] = {
        {"first launch", std::nullopt, 0, "Day 1 Reward", 0},  // nothing stored until the claim
        {"a day and a bit after day 5", 4, 30, "Day 6 Reward", 4}, {"the streak broken", 4, 50, "Day 1 Reward", 0},
        {"after the last day", 20, 25, "Day 1 Reward", 0},         {"not yet", 4, 10, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relaunch();
        PlayerPrefs::DeleteKey(keys::DailyBonusCount);
        PlayerPrefs::DeleteKey(keys::LastPlayedDate);
        if (c.stored) Stored(*c.stored, c.hoursAgo);
        DailyQuests& q = OpenMenu();
        EXPECT_EQ(Offered(q), c.offer != nullptr);
        if (c.offer) {
            EXPECT_EQ(Title(q), c.offer);
        }
        if (c.stored) {
            EXPECT_EQ(PlayerPrefs::GetInt(keys::DailyBonusCount, -99), c.storedAfter);
        } else {
            EXPECT_FALSE(PlayerPrefs::HasKey(keys::DailyBonusCount));
        }
    }
}

TEST_F(DailyQuestsTest, TheFirstClaimPaysDayOneStoresTheMenusStartAndStartsTheCountdown) {
    DailyQuests& q = OpenMenu();
    const std::int32_t first = q.m_DailyRewards.at(0);
    ASSERT_TRUE(Offered(q));
    EXPECT_EQ(Title(q), "Day 1 Reward");
    EXPECT_EQ(TextOf(Body(q, 1)), std::to_string(first));
    EXPECT_EQ(TextOf(&Body(q, 4)->GetTransform().GetChild(0)->GetGameObject()), std::to_string(3 * first));
    const std::string started = Global::m_LocalCulture.FormatGeneralDateTime(DateTime::Now());
    clock.Advance(TimeSpan::FromSeconds(5));  // the claim comes a little later
    q.ClaimReward();
    EXPECT_FALSE(Offered(q));
    EXPECT_EQ(InventoryController::m_ObsCoins, first);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::DailyBonusCount, -99), 0);
    EXPECT_EQ(PlayerPrefs::GetString(keys::LastPlayedDate), started);
    EXPECT_EQ(PlayerPrefs::GetString(keys::LastSavedCulture), "en-US");
    EXPECT_TRUE(TileShows(q, 0, 3));
    EXPECT_TRUE(TileShows(q, 0, 4));
    EXPECT_FALSE(TileShows(q, 0, 5));
    EXPECT_TRUE(TileShows(q, 1, 5));
    EXPECT_EQ(q.m_TimeLeftText->text, "Next Reward in 23:59:55");
    EXPECT_EQ(q.m_ButtonTimeText->text, "23:59:55");
    // The menu's coin count follows at once.
    EXPECT_EQ(game::MenuController::instance->m_CoinsTxt->text, std::to_string(first));
}

TEST_F(DailyQuestsTest, OnlyAVideoWatchedToItsRewardTriplesTheClaim) {
    struct Case {
        const char* name;
        bool earn, close;
        int factor;
    } cases[] = {
        {"watched to the reward", true, true, 3},
        {"closed early", false, true, 1},
        {"claimed while it still plays", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relaunch();
        Stored(4, 30);
        DailyQuests& q = OpenMenu();
        const std::int32_t amount = q.m_DailyRewards.at(5);
        q.DoubleRewardClicked();
        Frames(3);
        EXPECT_TRUE(q.m_IsDouble);
        if (c.earn) ads.back()->Earn();
        if (c.close) ads.back()->Close();
        Frames(3);
        GameObject* triple = Body(q, 4);
        if (c.earn) {
            EXPECT_EQ(TextOf(Body(q, 1)), std::to_string(3 * amount));
            EXPECT_FALSE(triple->GetComponent<Button>()->interactable);
            EXPECT_EQ(triple->GetTransform().LocalScale(), Vector3(1, 1, 1));
        } else {
            EXPECT_EQ(TextOf(Body(q, 1)), std::to_string(amount));
            EXPECT_TRUE(triple->GetComponent<Button>()->interactable);
        }
        // Closed early: the notice says so and the double button can be pressed again.
        if (!c.earn && c.close) {
            EXPECT_FALSE(q.m_IsDouble);
            EXPECT_TRUE(game::MenuController::instance->m_PanelVideoFailed->ActiveInHierarchy());
            game::MenuController::instance->m_PanelVideoFailed->SetActive(false);
        }
        const std::int32_t before = InventoryController::m_ObsCoins;
        q.ClaimReward();
        EXPECT_EQ(InventoryController::m_ObsCoins - before, c.factor * amount);
        EXPECT_FALSE(q.m_IsDouble);
        EXPECT_EQ(PlayerPrefs::GetInt(keys::DailyBonusCount, -99), 5);
        if (!c.close) ads.back()->Close();
        Frames(3);
    }
}

TEST_F(DailyQuestsTest, TenHoursAfterAClaimBothCountdownsRunOnceASecondAndTheButtonShowsThem) {
    Stored(4, 10);
    DailyQuests& q = OpenMenu();
    EXPECT_FALSE(Offered(q));
    EXPECT_EQ(q.m_TimeLeftText->text, "Next Reward in 14:00:00");
    clock.Advance(TimeSpan::FromSeconds(2));
    Frames(61);
    EXPECT_EQ(q.m_TimeLeftText->text, "Next Reward in 13:59:58");
    EXPECT_EQ(q.m_ButtonTimeText->text, "13:59:58");
    EXPECT_TRUE(q.m_ButtonTimeText->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(q.m_ButtonText->GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(q.IsInvoking("CheckForBonus"));
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(TileShows(q, i, 3)) << i;
    EXPECT_TRUE(TileShows(q, 4, 4));
    // When the countdown runs out, the next step is offered without leaving the menu.
    clock.Advance(TimeSpan::FromHours(14));
    Frames(61);
    EXPECT_TRUE(Offered(q));
    EXPECT_EQ(Title(q), "Day 6 Reward");
    EXPECT_FALSE(q.m_ButtonTimeText->GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(q.m_ButtonText->GetGameObject().ActiveInHierarchy());
}

TEST_F(DailyQuestsTest, AMenuLeftOpenPastABreakOffersDayOneOnceAndCountsFromNow) {
    // The reset counts from the menu's start unless that is a day old itself: counting from it
    // would find the break again, and reset again, without end.
    Stored(4, 10);
    DailyQuests& q = OpenMenu();
    clock.Advance(TimeSpan::FromDays(3));
    Frames(61);
    EXPECT_TRUE(Offered(q));
    EXPECT_EQ(Title(q), "Day 1 Reward");
    EXPECT_EQ(PlayerPrefs::GetString(keys::LastPlayedDate),
              Global::m_LocalCulture.FormatGeneralDateTime(DateTime::Now()));
    q.ClaimReward();
    EXPECT_EQ(q.m_TimeLeftText->text, "Next Reward in 24:00:00");
}

TEST_F(DailyQuestsTest, AClockSetBackResetsTheLadderButOffersNothingAndKeepsTheStoredMoment) {
    // Each launch a little earlier than the last claim: no gift comes of it.
    Stored(4, -2);
    const std::string stored = PlayerPrefs::GetString(keys::LastPlayedDate);
    DailyQuests& q = OpenMenu();
    EXPECT_FALSE(Offered(q));
    EXPECT_EQ(PlayerPrefs::GetInt(keys::DailyBonusCount, -99), -1);
    EXPECT_EQ(PlayerPrefs::GetString(keys::LastPlayedDate), stored);
    for (int i = 0; i <= 4; ++i) EXPECT_FALSE(TileShows(q, i, 3)) << i;
    // Total hours: the hours part alone would read 02.
    EXPECT_EQ(q.m_TimeLeftText->text, "Next Reward in 26:00:00");
    EXPECT_TRUE(log.Contains("the clock is behind the last claim"));
    // Another launch just as early: still nothing.
    Relaunch();
    OpenMenu();
    EXPECT_FALSE(Offered(*DailyQuests::m_Instance));
    // Once the countdown from the stored moment is over, the ladder starts at day 1.
    clock.Advance(TimeSpan::FromHours(26));
    Frames(61);
    EXPECT_TRUE(Offered(*DailyQuests::m_Instance));
    EXPECT_EQ(Title(*DailyQuests::m_Instance), "Day 1 Reward");
}

TEST_F(DailyQuestsTest, AStoredMomentFarInTheFutureCountsFromNowWithoutAnOffer) {
    Stored(4, -72);
    DailyQuests& q = OpenMenu();
    EXPECT_FALSE(Offered(q));
    EXPECT_EQ(q.m_TimeLeftText->text, "Next Reward in 24:00:00");
    EXPECT_EQ(PlayerPrefs::GetString(keys::LastPlayedDate), Global::m_LocalCulture.FormatGeneralDateTime(kStart));
    EXPECT_EQ(PlayerPrefs::GetInt(keys::DailyBonusCount, -99), -1);
}

TEST_F(DailyQuestsTest, BrokenStoredStepsAndShortRewardListsResetTheLadderWithoutACrash) {
    struct Case {
        const char* name;
        int stored;
        double hoursAgo;
        std::size_t rewards;  // 0: the scene's list
        const char* offer;
    } cases[] = {
        {"a step past the ladder, not yet due", 99, 10, 0, nullptr},
        {"a step past the ladder, due", 99, 30, 0, "Day 1 Reward"},
        {"a negative step", -7, 30, 0, "Day 1 Reward"},
        {"a step past a short list", 15, 30, 10, "Day 1 Reward"},
        {"the last day of a short list", 9, 25, 10, "Day 1 Reward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relaunch();
        Stored(c.stored, c.hoursAgo);
        ASSERT_TRUE(engine.LoadSceneNow(0));
        DailyQuests& q = *DailyQuests::m_Instance;
        if (c.rewards) q.m_DailyRewards.resize(c.rewards);
        Frames(70);
        EXPECT_EQ(Offered(q), c.offer != nullptr);
        if (c.offer) {
            EXPECT_EQ(Title(q), c.offer);
        }
        if (Offered(q)) q.ClaimReward();
        EXPECT_GE(PlayerPrefs::GetInt(keys::DailyBonusCount, -99), -1);
    }
    EXPECT_TRUE(log.Contains("outside the ladder"));
}

TEST_F(DailyQuestsTest, TravelWestAfterAClaimIsNoSetBack) {
    // Claimed at noon in Berlin (summer time, 10:00 UTC)...
    Relaunch();
    {
        const ScopedZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
        const ScopedWallClock noon(DateTime::FromParts(2026, 7, 1, 12, 0, 0));
        DailyQuests& q = OpenMenu();
        q.ClaimReward();
        EXPECT_EQ(PlayerPrefs::GetInt(keys::LastPlayedUtcOffset, 0), 7200);
    }
    // ...and opened in New York at 7:30 the same morning (11:30 UTC): an hour and a half later.
    Relaunch();
    const ScopedZone newYork("EST5EDT,M3.2.0,M11.1.0");
    const ScopedWallClock morning(DateTime::FromParts(2026, 7, 1, 7, 30, 0));
    DailyQuests& q = OpenMenu();
    EXPECT_FALSE(Offered(q));
    EXPECT_EQ(PlayerPrefs::GetInt(keys::DailyBonusCount, -99), 0);
    EXPECT_EQ(q.m_TimeLeftText->text, "Next Reward in 22:30:00");
}

TEST_F(DailyQuestsTest, PauseSetsBothRemindersFromTheReferenceAndResumeCancelsThem) {
    Stored(4, 3);
    notes->scheduled[7] = LocalNotification{};  // left from the last time the game was away
    OpenMenu();
    EXPECT_TRUE(notes->scheduled.empty());
    const DateTime now = DateTime::UtcNow();
    engine.SendApplicationPause(true);
    ASSERT_EQ(notes->scheduled.count(6), 1u);
    ASSERT_EQ(notes->scheduled.count(7), 1u);
    const LocalNotification& twelve = notes->scheduled[6];
    EXPECT_EQ(twelve.fireTimeUtc, now + TimeSpan::FromHours(9));
    EXPECT_EQ(twelve.repeatSeconds, 0);
    EXPECT_EQ(twelve.title, "Daily Rewards");
    EXPECT_EQ(twelve.text, "Dont forget to check your daily Rewards");
    const LocalNotification& day = notes->scheduled[7];
    EXPECT_EQ(day.fireTimeUtc, now + TimeSpan::FromHours(21));
    EXPECT_EQ(day.repeatSeconds, 86400);
    EXPECT_EQ(day.text, "Your daily Rewards is waiting");
    EXPECT_EQ(day.channel, "Main");
    EXPECT_EQ(day.smallIcon, "iconpush");
    EXPECT_EQ(day.data, "DailyQuest24");
    engine.SendApplicationPause(false);
    EXPECT_EQ(notes->cancelAllCount, 2);  // the menu's start cleared the last absence's too
    EXPECT_TRUE(notes->scheduled.empty());
}

TEST_F(DailyQuestsTest, ThirtyHoursAfterTheReferenceOnlyTheDailyReminderIsSetInThePast) {
    Stored(4, 10);
    OpenMenu();
    // No frame runs between, so the check cannot move the reference first.
    clock.Advance(TimeSpan::FromHours(20));
    engine.SendApplicationPause(true);
    EXPECT_EQ(notes->scheduled.count(6), 0u);
    ASSERT_EQ(notes->scheduled.count(7), 1u);
    EXPECT_EQ(notes->scheduled[7].fireTimeUtc, DateTime::UtcNow() - TimeSpan::FromHours(6));
}

TEST_F(DailyQuestsTest, ClosingTheGameSetsTheRemindersAsAPauseDoes) {
    Stored(4, 3);
    OpenMenu();
    engine.SendApplicationQuit();
    EXPECT_EQ(notes->scheduled.count(6), 1u);
    EXPECT_EQ(notes->scheduled.count(7), 1u);
}

TEST_F(DailyQuestsTest, TheGiftButtonOpensTheGiftsPanelAndCloseBringsTheMenuBack) {
    Stored(4, 10);
    DailyQuests& q = OpenMenu();
    game::MenuController& menu = *game::MenuController::instance;
    GameObject& panel = q.GetGameObject().GetTransform().GetChild(0)->GetGameObject();
    EXPECT_FALSE(panel.ActiveSelf());
    ASSERT_TRUE(ui.ClickPath("Canvas/Menu/BottomBar/Btn_DailyGift"));
    Frames(30);
    EXPECT_TRUE(panel.ActiveInHierarchy());
    EXPECT_FALSE(menu.m_Menu->ActiveInHierarchy());
    EXPECT_FALSE(menu.m_CoinsButton->ActiveInHierarchy());
    ASSERT_TRUE(ui.ClickPath("Canvas/DailyQuests/PanelDailyGifts/Btn_Close"));
    Frames(30);
    EXPECT_FALSE(panel.ActiveInHierarchy());
    EXPECT_TRUE(menu.m_Menu->ActiveInHierarchy());
    EXPECT_TRUE(menu.m_CoinsButton->ActiveInHierarchy());
}

TEST(CountdownTextTest, ShowsTotalHoursWithTwoDigitsAtLeast) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},     {59, "00:00:59"},      {50398, "13:59:58"}, {86400, "24:00:00"},
                 {93600, "26:00:00"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(game::FormatCountdown(TimeSpan::FromSeconds(c.seconds)), c.text) << c.seconds;
}

}  // namespace
