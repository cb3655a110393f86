// The tournament platform's link from the deep link to the return address: the version check
// against the local platform, the match it starts, the validation request and its answers.
#include <algorithm>

#include "engine/services/UrlOpener.h"
#include "engine/ui/Ui.h"

#include "tests/duv/DuvFixture.h"

namespace {

using namespace duvtest;

// Looks for the text anywhere within a captured line, so a key buried in a longer message is found
// too.
bool AnyLineHas(const LogCapture& log, const std::string& text) {
    return std::any_of(log.Lines().begin(), log.Lines().end(),
                       [&](const LogCapture::Line& l) { return l.text.find(text) != std::string::npos; });
}

// The menu is opened twice with a match scene in between. The manager must outlive both switches
// and be the same object afterwards, since a received tournament is kept in it from the menu into
// the match.
TEST_F(DuvTest, TheMenuSetsTheManagerUpOnceWithTheServiceStartedAndNoRequestWithoutALink) {
    OpenMenu();
    EXPECT_TRUE(Manager().m_InitFinished);
    EXPECT_TRUE(attribution->IsStarted());
    EXPECT_FALSE(attribution->IsDebug());
    EXPECT_EQ(Manager().GetGameObject().name, "DUV_DeepLinkManager");
    DUV_DeepLinkManager* first = &Manager();
    ASSERT_TRUE(engine.LoadSceneNow(1));
    Frames(5);
    OpenMenu();
    Frames(90);  // past OnInitialize's second
    EXPECT_EQ(&Manager(), first);
    EXPECT_EQ(Platform().server->Requests().size(), 0u);
}

// The build settings say 1.4 and the server 1.5, so the link's check ends at the notice. The line
// break after the number must not spoil the comparison.
TEST_F(DuvTest, ANewerPublishedVersionShowsTheForceUpdateNoticeAndStartsNoMatch) {
    Platform().server->SetVersionBody("1.5\n");
    MenuController& menu = OpenMenu();
    attribution->DeliverValue("1234_abcd");
    ASSERT_TRUE(Until([&] { return Shown(menu.m_ForceUpdate); }));
    EXPECT_FALSE(Shown(menu.m_LoadingMenu));
    EXPECT_TRUE(log.Contains("Lets Check Version"));
    EXPECT_TRUE(log.Contains("Server Version is : 1.5"));
    EXPECT_FALSE(log.Contains("All good Lets Check if its DUV"));
    // Two seconds' worth of frames at 60 a second, so that a match started late would show up.
    Frames(120);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_FALSE(Global::m_IsDUVTournament);
    EXPECT_FLOAT_EQ(Global::m_AppVersion, 1.4f);
    ASSERT_TRUE(Manager().m_ValidationData);  // the tournament stays received
    // The notice leads to the store page.
    auto store = std::make_shared<RecordingUrlOpener>();
    // The recorder has to be in place before the button is pressed, or the press would reach
    // whatever opener the engine has.
    engine.Provide<UrlOpener>(store);
    Transform* update = menu.m_ForceUpdate->GetTransform().Find("Box/Btn_Update");
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->GetGameObject().GetComponent<Button>()->Press());
    EXPECT_EQ(store->opened, std::vector<std::string>{Global::m_StoreLink});
}

// The whole accepted path: the link's value is split and kept as the validation record, the
// version is fetched, 1.4 against 1.4 counts as up to date, and the match scene loads with the
// tournament flag set.
TEST_F(DuvTest, AnEqualVersionPlaysTheTournamentAsATimeAttackMatch) {
    OpenMenu();
    attribution->DeliverValue("1234_abcd");
    ASSERT_TRUE(Until(InPlatformMatch));
    EXPECT_EQ(Logic()->gameType, GameType::TimeAttack);
    for (const char* line : {"Lets Check Version", "Server Version is : 1.4", "All good Lets Check if its DUV",
                             "LoadMatch", "InitState", "SetDUVTournament - True"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // The version check is the only request so far; the validation is not sent before there is a
    // result.
    ASSERT_EQ(Platform().server->Requests().size(), 1u);
    EXPECT_EQ(Platform().server->Requests()[0].method, "GET");
    EXPECT_EQ(Platform().server->Requests()[0].target, "/version.txt");
    EXPECT_EQ(Manager().m_ValidationData->tournamentId, "1234");
    EXPECT_EQ(Manager().m_ValidationData->participationId, "abcd");
    EXPECT_EQ(Manager().m_ValidationData->companyPrivateKey, kCompanyKey);
}

// Four ways for the check to fail: a bad status, a body that is no number, no answer in time, and
// a server whose certificate the client's CA did not sign. Each must be logged with its own reason
// and leave the player in the menu.
TEST_F(DuvTest, AFailedVersionCheckIsLoggedAndStartsNoMatch) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* path;
        const char* logged;
    } cases[] = {
        {"not found", 404, "1.4", "/version.txt", "the version check failed: HTTP status 404"},
        {"garbage", 200, "<html>v1.4</html>", "/version.txt", "is not a decimal number"},
        {"time-out", 200, "1.4", "/slow", "the version check failed: Operation timed out"},
        {"no certificate of the trusted authority", 200, "1.4", nullptr, "the version check failed: SSL"},
    };
    OpenMenu();
    // Makes the /slow case give up after 200 ms, well within the five seconds that Until waits. It
    // comes after OpenMenu because the menu is what sets the manager up.
    Manager().m_RequestTimeoutMs = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform().server->versionStatus = c.status;
        Platform().server->SetVersionBody(c.body);
        // A null path picks the self-signed server, which would answer properly if its certificate
        // were accepted.
        Global::m_VersionLink =
            c.path ? Platform().server->Address(c.path) : Platform().selfSigned->Address("/version.txt");
        // Only lines logged from here on count, so a failure from an earlier case cannot satisfy
        // this one.
        const int before = static_cast<int>(log.Lines().size());
        attribution->DeliverValue("1234_abcd");
        ASSERT_TRUE(Until([&] {
            for (std::size_t i = before; i < log.Lines().size(); ++i)
                if (log.Lines()[i].text.find(c.logged) != std::string::npos) return true;
            return false;
        })) << c.logged;
        Frames(60);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
        EXPECT_FALSE(Global::m_IsDUVTournament);
    }
    EXPECT_FALSE(log.Contains("All good Lets Check if its DUV"));
}

// Two gates in turn: without an underscore there is no record and no check. With one, the version
// is checked, but a match follows only if the tournament id is a 32-bit whole number. 99999999999
// is all digits and still starts nothing, being above 2147483647.
TEST_F(DuvTest, TheLinksValueDecidesWhetherAVersionCheckAndAMatchFollow) {
    struct Case {
        const char* value;
        bool checks;
        bool plays;
        const char* tournament;
        const char* participation;
    } cases[] = {
        {"1234_abcd", true, true, "1234", "abcd"},
        {"1234_abcd_extra", true, true, "1234", "abcd"},
        {"1234", false, false, nullptr, nullptr},
        {"_abcd", true, false, "", "abcd"},
        {"x12_abcd", true, false, "x12", "abcd"},
        {"99999999999_abcd", true, false, "99999999999", "abcd"},
        {"12 3\n_a/b&c?d#e", true, false, "12 3\n", "a/b&c?d#e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A case that played ended in the stadium, so each case starts again from the menu.
        OpenMenu();
        // The manager lives on between cases. Without the reset, "1234" would find the record of
        // the case before it and seem to have been received.
        Manager().m_ValidationData.reset();
        Platform().server->ClearRequests();
        attribution->DeliverValue(c.value);
        if (c.plays) {
            ASSERT_TRUE(Until(InPlatformMatch));
        } else {
            Until([] { return false; }, 0.3);  // time enough for a check and LoadMatch's wait
            Frames(60);
            EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
            EXPECT_FALSE(Global::m_IsDUVTournament);
        }
        // Hits counts from ClearRequests above, so this is one check per link and not a running
        // total.
        EXPECT_EQ(Platform().server->Hits("/version.txt"), c.checks ? 1 : 0);
        // The record depends on the split alone: "_abcd" and "x12_abcd" leave one although no
        // match can start from them.
        ASSERT_EQ(Manager().m_ValidationData.has_value(), c.tournament != nullptr);
        if (!c.tournament) continue;
        EXPECT_EQ(Manager().m_ValidationData->tournamentId, c.tournament);
        EXPECT_EQ(Manager().m_ValidationData->participationId, c.participation);
    }
    EXPECT_TRUE(log.Contains("is not a whole number; no tournament match starts"));
    // The value reaches the log quoted: a line break in it cannot start a line of its own.
    EXPECT_TRUE(log.Contains("deep link value '12 3\\n_a/b&c?d#e'"));
}

// Either link takes the player out of the match and back to the menu. The readable one then goes
// on to its check and match, while the one without a value stops there and leaves no record.
TEST_F(DuvTest, ALinkDuringAMatchGoesToTheMenuFirstAndAnUnreadableOneDoesNothingElse) {
    OpenMenu();
    ASSERT_TRUE(engine.LoadSceneNow(1));
    Frames(5);
    attribution->DeliverUrl("curlshot://open?nothing=here");
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_TRUE(log.Contains("deep link status NOT_FOUND"));
    EXPECT_FALSE(Manager().m_ValidationData);

    ASSERT_TRUE(engine.LoadSceneNow(1));
    Frames(5);
    attribution->DeliverUrl("curlshot://open?deep_link_value=1234_abcd", /*deferred=*/true);
    Frames(1);
    // One frame is enough for the menu to be back; the tournament's own match loads later, once
    // the version has been answered.
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_NE(std::find(attribution->logged.begin(), attribution->logged.end(),
                        "OnDeepLink: This is a deferred deep link"),
              attribution->logged.end());
    // The match that was interrupted cannot satisfy this wait, since InPlatformMatch also asks for
    // the tournament flag.
    ASSERT_TRUE(Until(InPlatformMatch));
}

// The order matters: the request must have reached the server before the scene changes, and the
// answer is released only afterwards. The late answer then finds the player in a practice match,
// which must go on untouched.
TEST_F(DuvTest, AnAnswerThatComesAfterThePlayerLeftTheMenuStartsNothing) {
    OpenMenu();
    Global::m_VersionLink = Platform().server->Address("/slow");
    attribution->DeliverValue("1234_abcd");
    // Waiting for the hit makes sure that the check is really under way when the menu is left.
    ASSERT_TRUE(Until([this] { return Platform().server->Hits("/slow") == 1; }));
    Global::m_GameType = GameType::Practice;
    ASSERT_TRUE(engine.LoadSceneNow(1));
    Platform().server->ReleaseSlow();
    ASSERT_TRUE(Until([&] { return log.Contains("the version check finished outside the main menu"); }));
    Frames(60);
    EXPECT_FALSE(Global::m_IsDUVTournament);
    EXPECT_EQ(Logic()->gameType, GameType::Practice);
}

// A record without playing: the force-update answer keeps the game in the menu.
class ValidationTest : public DuvTest {
protected:
    // Leaves a received tournament with no match running: version 9 is above the game's 1.4, so
    // the notice appears and the record stays.
    void Receive(const std::string& value) {
        Platform().server->SetVersionBody("9");
        OpenMenu();
        attribution->DeliverValue(value);
        ASSERT_TRUE(Until([&] { return Shown(MenuController::instance->m_ForceUpdate); }));
        // Drops the version check from the server's list, so that the validation is the first and
        // only request; Answered and the tests' indexes count on it.
        Platform().server->ClearRequests();
    }
    // The server has the request and the game its answer.
    bool Answered() {
        // Waits in two steps, as the server sees the request before the game has its answer. An
        // accepted validation shows as an opened address, a refused one as a logged answer. The
        // count must be exactly one, so this works only after Receive has cleared the list.
        return Until([&] { return Platform().server->Requests().size() == 1; }) &&
               Until([&] { return !opener->opened.empty() || log.Contains("the platform's answer"); });
    }
};

// The participation id holds characters that would break an address. It must be percent-encoded in
// the request's path and in the return address but go unencoded into the JSON, where it is plain
// text.
TEST_F(ValidationTest, TheRequestGoesOutAsThePlatformReadsItAndAnAcceptedOneOpensTheReturnAddress) {
    Receive("1234_ab cd/&?#");
    Manager().SendRoundStatsToDUV(250.0f, 62.12f);
    ASSERT_TRUE(Answered());
    ASSERT_EQ(Platform().server->Requests().size(), 1u);
    const sandbox::SeenRequest r = Platform().server->Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/v1/Participations/ab%20cd%2F%26%3F%23/Validations");
    EXPECT_EQ(r.accept, "application/json");
    EXPECT_EQ(r.contentType, "application/json; charset=UTF-8");
    // The score is the round's 250, while the parameters entry stays at 120 and 60 whatever the
    // round gave.
    EXPECT_EQ(r.body, "{\"companyPrivateKey\":\"" + kCompanyKey + "\",\"gamePrivateKey\":\"" + kGameKey +
                          "\",\"participationId\":\"ab cd/&?#\",\"validationKey\":\"" + kValidationKey +
                          "\",\"tournamentId\":\"1234\",\"score\":250,\"duration\":62.12,"
                          "\"parameters\":[{\"score\":120,\"seconds\":60}]}");
    ASSERT_EQ(opener->opened.size(), 1u);
    // Tournament, participation, company key, game key and score, joined by underscores. The score
    // is written as 250, with no decimals.
    EXPECT_EQ(opener->opened[0], "duv://duvhost?1234_ab%20cd%2F%26%3F%23_" + kCompanyKey + "_" + kGameKey + "_250");
    // An accepted validation uses up the record, so a second result would have no tournament to
    // belong to.
    EXPECT_FALSE(Manager().m_ValidationData);
    // The keys went to the server and to the platform's app, never to the log.
    for (const std::string& key : {kCompanyKey, kGameKey, kValidationKey}) EXPECT_FALSE(AnyLineHas(log, key));
}

// The server's answer repeats two of the keys. They must be replaced by [key] before the body is
// logged, while the rest of the text stays readable.
TEST_F(ValidationTest, ARefusedValidationLogsTheStatusAndAScrubbedBodyOpensNothingAndKeepsTheRecord) {
    Receive("1234_abcd");
    Platform().server->validationStatus = 500;
    Platform().server->SetValidationBody("{\"error\":\"bad key " + kCompanyKey + "\",\"echo\":\"" + kGameKey + "\"}");
    Manager().SendRoundStatsToDUV(40.0f, 61.5f);
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(log.Contains("the validation request was answered with status 500"));
    EXPECT_TRUE(log.Contains("{\"error\":\"bad key [key]\",\"echo\":\"[key]\"}"));
    for (const std::string& key : {kCompanyKey, kGameKey, kValidationKey}) EXPECT_FALSE(AnyLineHas(log, key));
    EXPECT_TRUE(opener->opened.empty());
    // Unlike an accepted validation, a refusal leaves the record in place.
    EXPECT_TRUE(Manager().m_ValidationData);
}

// Only the status is set here, so the body is the local platform's own. It has to agree with the
// status and not claim ok.
TEST_F(ValidationTest, TheStandInsOwnRefusalReadsAsARefusal) {
    Receive("1234_abcd");
    Platform().server->validationStatus = 403;
    Manager().SendRoundStatsToDUV(40.0f, 61.5f);
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(log.Contains("answered with status 403"));
    EXPECT_TRUE(log.Contains("{\"ok\":false,\"error\":\"validation refused (status 403)\"}"));
    EXPECT_FALSE(log.Contains("{\"ok\":true}"));
}

// Following the redirect would hand the keys in the body, or the request itself, to another
// address, so a 302 counts as the final answer and as a refusal.
TEST_F(ValidationTest, ARedirectedValidationIsARefusalNotFollowed) {
    Receive("1234_abcd");
    // The manager appends the participation and /Validations to this address. The closing question
    // mark turns them into a query, so the path stays /redirect.
    Manager().m_ServerURL = Platform().server->Address("/redirect?");
    Manager().SendRoundStatsToDUV(40.0f, 61.5f);
    // Waits for the logged answer alone and not for a count of requests, so a redirect that was
    // followed is reported by the loop below.
    ASSERT_TRUE(Until([&] { return log.Contains("the platform's answer"); }));
    EXPECT_TRUE(log.Contains("answered with status 302"));
    EXPECT_TRUE(opener->opened.empty());
    for (const auto& seen : Platform().server->Requests())
        EXPECT_EQ(seen.target.find("/redirected/"), std::string::npos) << "the redirect was followed: " << seen.target;
}

TEST_F(DuvTest, AResultWithoutATournamentIsLoggedAndNotSent) {
    OpenMenu();
    Manager().SendRoundStatsToDUV(40.0f, 61.5f);
    // Looked for before another frame has run: the refusal happens within the call itself.
    EXPECT_TRUE(log.Contains("a result with no tournament behind it (score 40) is not sent"));
    Frames(30);
    EXPECT_TRUE(Platform().server->Requests().empty());
}

// With the scripted client: a validation that waits while a new link comes.
TEST_F(DuvTest, ALinkDuringTheValidationKeepsItsNewTournamentAndTheOldOneReturnsWithItsOwnScore) {
    // A validation is held open while a second link replaces the manager's record. The answer must
    // then be matched with the tournament it was sent for, not with whatever the manager holds by
    // that time.
    ScriptedHttpClient http;
    http.answer = [](const HttpRequest& r) {
        ScriptedHttpClient::Answer a;
        if (r.method == "GET") {
            a.body = "9";  // a newer version: both links stay in the menu
        } else {
            // The validation stays pending until Release, which opens the gap for the second link.
            a.hold = true;
        }
        return a;
    };
    engine.Provide<HttpClient>(&http);
    OpenMenu();
    attribution->DeliverValue("1234_abcd");
    Frames(2);
    Manager().SendRoundStatsToDUV(40.0f, 61.5f);
    Frames(2);
    // The version check was answered at once, so the one held request is the validation for 1234.
    ASSERT_EQ(http.Pending(), 1u);
    attribution->DeliverValue("77_xyz");
    Frames(2);
    http.Release();
    Frames(2);
    ASSERT_EQ(opener->opened.size(), 1u);
    // The return address carries 1234, abcd and 40, although the manager already holds 77_xyz.
    EXPECT_EQ(opener->opened[0], "duv://duvhost?1234_abcd_" + kCompanyKey + "_" + kGameKey + "_40");
    // The old answer must not clear the record here, as it would if no new link had come.
    ASSERT_TRUE(Manager().m_ValidationData);
    EXPECT_EQ(Manager().m_ValidationData->tournamentId, "77");
    // The first tournament's 40 must not carry over into the new record.
    EXPECT_EQ(Manager().m_ValidationData->score, 0.0f);
    // The client is a local of this test and the engine belongs to the fixture, which outlives it,
    // so the pointer is taken back before the client goes.
    engine.Provide<HttpClient>(nullptr);
}

}  // namespace
