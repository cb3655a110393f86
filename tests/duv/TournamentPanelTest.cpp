// The tournament match-end panel: the reward it shows and pays, the doubled one after a
// video, the duration it reports, and the tournament flag on every way out of the match.
#include "engine/services/Ads.h"
#include "engine/ui/Ui.h"
#include "game/rewards/AttentionPulse.h"
#include "game/rewards/GameOverController.h"
#include "game/services/AdsManager.h"
#include "tests/duv/DuvFixture.h"

namespace {

using namespace duvtest;
using game::GameOverControllerDUV;
using game::InventoryController;

// Plays platform matches to their end with the network and the advertising service replaced by
// scripted ones. A test opens the panel with EndPlatformMatch, acts on it, then reads the coins,
// the tournament flag and `http.requests`. Tests with a video call StartAdsManager first and
// decide through `ads` whether it is earned or closed early.
class TournamentPanelTest : public DuvTest {
protected:
    TournamentPanelTest() {
        engine.Provide<HttpClient>(&http);
        // The factory keeps a share of the service it makes, so `ads` stays null until something
        // asks the engine for an AdService.
        engine.ProvideFactory<AdService>([this] {
            ads = std::make_shared<ScriptedAdService>(&engine);
            return ads;
        });
    }
    // `http` is a member and is destroyed before the base class, so the engine must let go of its
    // address first.
    ~TournamentPanelTest() override {
        engine.Provide<HttpClient>(nullptr);
    }
    // The advertising manager the menu would have made, with its scripted service.
    void StartAdsManager() {
        GameObject::Create("AdsTemplate").AddComponent<game::AdsManager>();
        Frames(4);
    }

    // A platform match with a tournament received, ended with `score` and its panel open.
    GameOverControllerDUV& EndPlatformMatch(std::int32_t score) {
        StartMatch(GameType::TimeAttack);
        // Set once the stadium is in: leaving the one before ends a platform match.
        Global::m_IsDUVTournament = true;
        // The participation id returns in the path of the request, and both ids in the address
        // handed to the opener.
        game::DUV::Validation record;
        record.tournamentId = "1234";
        record.participationId = "abcd";
        Manager().m_ValidationData = record;
        // A known start for the sums: a score of 40 leaves 140 coins, or 180 when doubled.
        InventoryController::m_ObsCoins = 100;
        Logic()->Score = score;
        Logic()->GameOver();
        GameOverControllerDUV* panel = GameOverControllerDUV::instance.Get();
        EXPECT_NE(panel, nullptr);
        EXPECT_TRUE(RunUntil([&] { return Shown(panel->gameOverMenu); }, 200));
        return *panel;
    }
    // Finds parts by their position in the reward box, the first child of the panel: 1 is the
    // amount, 4 the double button. Reordering the box's children breaks these helpers.
    static GameObject* BodyChild(GameOverControllerDUV& panel, int index) {
        return &panel.m_RewardPanel->GetTransform().GetChild(0)->GetChild(index)->GetGameObject();
    }
    static std::string Amount(GameOverControllerDUV& panel) { return BodyChild(panel, 1)->GetComponent<Text>()->text; }
    // The offer counts as open when the button can be pressed and also pulses; losing either
    // closes it.
    static bool DoubleOffered(GameOverControllerDUV& panel) {
        return panel.m_DoubleButton->interactable &&
               panel.m_DoubleButton->GetGameObject().GetComponent<game::AttentionPulse>()->playing;
    }

    ScriptedHttpClient http;
    std::shared_ptr<ScriptedAdService> ads;
};

TEST_F(TournamentPanelTest, TheRewardBoxHoldsItsPartsWhereThePanelReachesForThem) {
    StartMatch(GameType::TimeAttack);
    GameOverControllerDUV* panel = GameOverControllerDUV::instance.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(Shown(panel->gameOverMenu));
    EXPECT_NE(BodyChild(*panel, 1)->GetComponent<Text>(), nullptr);
    EXPECT_NE(BodyChild(*panel, 3)->GetComponent<Button>(), nullptr);
    // Compares identity, since another button at this position would also pass a null check.
    EXPECT_EQ(BodyChild(*panel, 4)->GetComponent<Button>(), panel->m_DoubleButton.Get());
    EXPECT_NE(BodyChild(*panel, 4)->GetComponent<game::AttentionPulse>(), nullptr);
    EXPECT_FALSE(Shown(panel->m_NoThanksButton));
}

TEST_F(TournamentPanelTest, ThePanelPaysAndReportsTheScoreTwiceOverAfterAVideoWithTheDurationInHundredths) {
    // 62.125 and 62.375 lie halfway between two hundredths and go to the even one, 62.12 and
    // 62.38. A whole number of seconds is written without decimals, as 61.
    struct Case {
        std::int32_t score;
        bool video;
        double sinceLoad;
        const char* shownAfterVideo;
        std::int32_t paid;
        const char* duration;
    } cases[] = {
        {0, false, 62.125, "0", 0, "\"duration\":62.12,"},
        {40, false, 62.375, "40", 40, "\"duration\":62.38,"},
        {40, true, 61.0, "80", 80, "\"duration\":61,"},
    };
    for (const Case& c : cases) {
        // Tells the cases apart in a failure message: a score of 40 shows as 40 without the video
        // and 1040 with it.
        SCOPED_TRACE(c.score + (c.video ? 1000 : 0));
        // The scripted client lives through all the cases, so it is emptied for the count of one
        // request below to hold for each.
        http.requests.clear();
        GameOverControllerDUV& panel = EndPlatformMatch(c.score);
        EXPECT_EQ(Amount(panel), std::to_string(c.score));
        EXPECT_EQ(panel.m_TxtAllCoins->text, "100");
        // A score of 0 leaves nothing to double, so no offer is made.
        EXPECT_EQ(DoubleOffered(panel), c.score > 0);
        if (c.video) {
            StartAdsManager();
            panel.DoubleRewardClicked();
            Frames(2);
            // The flag is set while the video still plays, before anything is earned; closing
            // early has to take it back.
            EXPECT_TRUE(Logic()->m_IsDouble);
            panel.DoubleRewardClicked();  // a second press while it plays does nothing
            Frames(2);
            // Earn comes before Close: a close with nothing earned cancels the doubling.
            ads->Earn();
            ads->Close();
            Frames(3);
            EXPECT_FALSE(DoubleOffered(panel));
        }
        EXPECT_EQ(Amount(panel), c.shownAfterVideo);
        // Moves the load time back so that the match has lasted exactly `sinceLoad`. No frame may
        // run between this and SubmitScore, or the duration would grow.
        engine.GetClock().sceneLoadTime = engine.GetClock().time - c.sinceLoad;
        panel.SubmitScore();
        panel.SubmitScore();  // a second press does nothing more
        EXPECT_EQ(InventoryController::m_ObsCoins, 100 + c.paid);
        EXPECT_EQ(panel.m_TxtAllCoins->text, std::to_string(100 + c.paid));
        EXPECT_FALSE(Global::m_IsDUVTournament);
        EXPECT_FALSE(Logic()->m_IsDouble);
        ASSERT_EQ(http.requests.size(), 1u);
        EXPECT_EQ(http.requests[0].method, "POST");
        EXPECT_EQ(http.requests[0].url, Platform().server->Address("/api/v1/Participations/abcd/Validations"));
        const std::vector<std::pair<std::string, std::string>> headers = {
            {"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"}};
        EXPECT_EQ(http.requests[0].headers, headers);
        // The platform is told the amount paid, 80 for a doubled 40. The comma keeps a longer
        // number that starts with the same digits from matching.
        EXPECT_NE(http.requests[0].body.find("\"score\":" + std::to_string(c.paid) + ","), std::string::npos)
            << http.requests[0].body;
        EXPECT_NE(http.requests[0].body.find(c.duration), std::string::npos) << http.requests[0].body;
        Frames(1);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
        Frames(2);
        ASSERT_EQ(opener->opened.size(), 1u);
        EXPECT_EQ(opener->opened[0], "duv://duvhost?1234_abcd___" + std::to_string(c.paid));
        // The opener also outlives a case; a leftover address would make the next count two.
        opener->opened.clear();
    }
    EXPECT_TRUE(log.Contains("DUV Tournament Ended"));
}

TEST_F(TournamentPanelTest, AVideoClosedEarlyEarnsNothingAndTheOfferClosesAfterFiveSeconds) {
    GameOverControllerDUV& panel = EndPlatformMatch(40);
    StartAdsManager();
    EXPECT_FALSE(Shown(panel.m_NoThanksButton));
    ASSERT_TRUE(panel.m_DoubleButton->Press());
    Frames(2);
    EXPECT_TRUE(Logic()->m_IsDouble);
    ads->Close();
    Frames(3);
    // Were the flag left set, the collect at the end of this test could pay double for a video
    // that earned nothing.
    EXPECT_FALSE(Logic()->m_IsDouble);
    EXPECT_EQ(Amount(panel), "40");
    EXPECT_TRUE(DoubleOffered(panel));  // it may be tried again while the offer lasts
    Frames(120);
    EXPECT_TRUE(Shown(panel.m_NoThanksButton));
    EXPECT_TRUE(DoubleOffered(panel));
    // 129 frames have run since the panel opened (4, 2, 3 and 120). These make 314, about 5.2
    // seconds at sixty frames a second, just past the end of the offer.
    Frames(185);
    EXPECT_FALSE(DoubleOffered(panel));
    EXPECT_FALSE(panel.m_DoubleButton->Press());
    // Declining collects the plain score: 100 and 40 make 140, and the request reports 40.
    ASSERT_TRUE(panel.m_NoThanksButton->GetComponent<Button>()->Press());
    EXPECT_EQ(InventoryController::m_ObsCoins, 140);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_NE(http.requests[0].body.find("\"score\":40,"), std::string::npos);
}

TEST_F(TournamentPanelTest, APlatformMatchLeftWithoutItsSubmissionEndsItsTournament) {
    // `pays` is true for the three ways out that go through the panel or Escape. A scene loaded
    // from elsewhere ends the tournament too, but leaves the coins at 100.
    struct Case {
        const char* name;
        std::function<void(GameOverControllerDUV&)> leave;
        bool pays;
    } cases[] = {
        {"the panel's menu", [](GameOverControllerDUV& p) { p.Restart(0); }, true},
        {"the panel's restart", [](GameOverControllerDUV& p) { p.Restart(1); }, true},
        {"Escape", [this](GameOverControllerDUV&) { Script().KeyOnFrame(0, Key::Escape); }, true},
        {"a scene change of its own (a new link)", [](GameOverControllerDUV&) { SceneManager::LoadScene(0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOverControllerDUV& panel = EndPlatformMatch(40);
        c.leave(panel);
        // The Escape case has merely scripted a key so far; the press takes effect while these
        // frames run.
        Frames(40);
        EXPECT_FALSE(Global::m_IsDUVTournament);
        // The coins it showed are the player's all the same.
        EXPECT_EQ(InventoryController::m_ObsCoins, c.pays ? 140 : 100);
        // The next match is an ordinary one: it ends on the ordinary panel and reports nothing.
        Global::m_GameType = GameType::TimeAttack;
        ASSERT_TRUE(engine.LoadSceneNow(1));
        Frames(2);
        Logic()->GameOver();
        ASSERT_TRUE(RunUntil([] { return Shown(game::GameOverController::instance->gameOverMenu); }, 200));
        EXPECT_FALSE(Shown(GameOverControllerDUV::instance->gameOverMenu));
    }
    // Nothing empties the list between the cases, so this covers all four ways out.
    EXPECT_TRUE(http.requests.empty());
    EXPECT_TRUE(log.Contains("left without its submission"));
}

}  // namespace

namespace {

TEST_F(TournamentPanelTest, QuittingTheProgramOnThePanelPaysAsLeavingItWithoutCollectAndSendsNothing) {
    GameOverControllerDUV& panel = EndPlatformMatch(40);
    // The coins are checked straight after this call with no frame run, so the payment has to
    // happen within the quit itself.
    engine.SendApplicationQuit();
    EXPECT_EQ(InventoryController::m_ObsCoins, 140);
    EXPECT_TRUE(http.requests.empty()) << "a quit waits for no request";
    panel.SubmitScore();  // too late to pay twice
    EXPECT_EQ(InventoryController::m_ObsCoins, 140);
    // The coins are held in a static, so reading them again would prove little; restarting and
    // loading shows that the 140 were stored.
    harness::RestartGame();
    InventoryController::Load();
    EXPECT_EQ(InventoryController::m_ObsCoins, 140) << "saved";
}

}  // namespace
