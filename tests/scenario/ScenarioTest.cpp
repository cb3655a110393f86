// The scenario runner: its script format, and a headless run whose report tells the story.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <thread>

#include "app/scenario/Bot.h"
#include "app/scenario/Scenario.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "game/match/GoalReplay.h"
#include "engine/ui/UiSystem.h"

#include "scenes/Actors.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"

namespace {

using scenario::Script;

// Each text in the table carries one flaw, and the error must name it. The good script at the end
// shows that the parser does not simply refuse everything, and fixes what it fills in by itself.
TEST(ScenarioScriptTest, BadScriptsAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        // Only a part of the expected message, looked up with find, so the words around it can
        // change without breaking the case.
        const char* reason;
    };
    const Case cases[] = {
        {"not json", "not valid JSON at line 1, column 2 (byte 2)"},
        {"{\"actions\": [{\"at\": 1e400, \"do\": \"press\"}]}", "not valid JSON: it holds a number too large to read"},
        {"{\"actions\": [\n  {\"at\": 1,}\n]}", "not valid JSON at line 2, column 12 (byte 26)"},
        {"{\"steps\": []}", "list 'actions'"},
        {"{\"actions\": [{\"at\": 1}]}", "action 0: needs a text 'do'"},
        {"{\"actions\": [{\"do\": \"press\", \"point\": [1, 2]}]}", "exactly one of 'at'"},
        {"{\"actions\": [{\"do\": \"press\", \"at\": 1, \"frame\": 2, \"point\": [1, 2]}]}", "exactly one of 'at'"},
        {"{\"actions\": [{\"do\": \"press\", \"at\": -1, \"point\": [1, 2]}]}", "'at' must be"},
        {"{\"actions\": [{\"do\": \"press\", \"at\": 1}]}", "needs a 'point'"},
        {"{\"actions\": [{\"do\": \"move\", \"at\": 1, \"point\": [1]}]}", "two numbers"},
        {"{\"actions\": [{\"do\": \"swipe\", \"at\": 1, \"start\": [0, 0]}]}", "needs an 'end'"},
        {"{\"actions\": [{\"do\": \"swipe\", \"at\": 1, \"end\": [0, 300], \"duration\": 0}]}", "'duration'"},
        {"{\"actions\": [{\"do\": \"key\", \"frame\": 3, \"key\": \"F13\"}]}", "'key' must be"},
        {"{\"actions\": [{\"do\": \"click\", \"frame\": 3}]}", "needs a 'path'"},
        {"{\"actions\": [{\"do\": \"pad\", \"frame\": 3, \"button\": \"Z\"}]}", "'button' must be"},
        {"{\"actions\": [{\"do\": \"stick\", \"frame\": 3, \"stick\": \"middle\", \"position\": [0, 1]}]}",
         "'stick' must be left or right"},
        {"{\"actions\": [{\"do\": \"stick\", \"frame\": 3, \"position\": [0, 1.5]}]}", "each from -1 to 1"},
        {"{\"actions\": [{\"do\": \"press\", \"at\": 0, \"point\": [1, 2]}, {\"do\": \"jump\", \"at\": 1}]}",
         "action 1: unknown action 'jump'"},
    };
    for (const Case& c : cases) {
        std::string error;
        // EXPECT rather than ASSERT, so one failing case does not hide the ones after it.
        EXPECT_FALSE(Script::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
    }
    std::string error;
    auto ok = Script::Parse(
        "{\"actions\": [{\"do\": \"swipe\", \"at\": 1.5, \"bend\": [-80, 100], \"end\": [0, 340]},"
        " {\"do\": \"click\", \"frame\": 10, \"path\": \"Canvas/GameplayMenu/Btn_Pause\"}]}",
        error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(ok->actions.size(), 2u);
    EXPECT_TRUE(ok->actions[0].hasBend);
    // The script gives no duration, so this is the parser's own default.
    EXPECT_DOUBLE_EQ(ok->actions[0].duration, 0.15);
    // An action is timed either by 'at' or by 'frame'; this flag tells the runner's two clocks
    // apart, and here it comes from "frame": 10.
    EXPECT_TRUE(ok->actions[1].byFrame);
}

// Gives each test an engine over an empty data folder. Much of what it sets is static and outlives
// the test (data folder, screen size, random sequence, open pitch), so the constructor sets it
// anew each time. The members are already built when the constructor's body runs and still alive
// during the destructor's.
class ScenarioRunTest : public ::testing::Test {
protected:
    ScenarioRunTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-scenario-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's, so it needs the string's own
        // writable buffer; the path copies the result before the string goes.
        folder = mkdtemp(pattern.data());
        // Stores are closed before the data folder is switched, and again in the destructor before
        // it is deleted.
        engine::Storage::CloseAll(false);
        engine::DataFolder::Set(folder);
        scenes::SetOpenPitch(true);  // the scripted swipes shoot at an empty goal
        // Screen and Camera each keep a size of their own, so the two are set together.
        engine::Screen::SetSize(540, 960);
        engine::Camera::SetScreenSize(540, 960);
        // A fixed seed makes every test start at the same place in the shared random sequence.
        engine::Random::InitState(3);
        scenes::RegisterAll(engine);
    }
    ~ScenarioRunTest() override {
        engine::Storage::CloseAll(false);
        engine::DataFolder::Reset();
        // The error_code form does not throw on a failed removal; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    // Must stay above input and ui: both are built on a reference to it and, as members go in
    // reverse order, are destroyed before it.
    engine::Engine engine;
    engine::InputSystem input{engine};
    engine::UiSystem ui{engine};
};

TEST_F(ScenarioRunTest, ASwipeScriptScoresAndTheReportTellsHow) {
    std::string error;
    auto script = Script::Parse(
        "{\"actions\": [{\"do\": \"swipe\", \"at\": 1.3, \"end\": [0, 350]},"
        " {\"do\": \"click\", \"at\": 4.5, \"path\": \"Canvas/GameplayMenu/Btn_Pause\"}]}",
        error);
    ASSERT_TRUE(script) << error;
    game::Global::m_GameType = game::GameType::Tournament;
    // Built before the scene loads, so that the loading itself is in the timeline: the expected
    // story opens with "scene main".
    scenario::Runner runner(engine, input, ui, std::move(*script));
    ASSERT_TRUE(engine.LoadSceneNow(1));
    // The pause comes where the goal replay would still be playing: this story has none.
    game::GoalReplay::instance->enabled = false;
    // 300 frames of 1/60 s make 5 s of game time, enough for the swipe at 1.3 s (about frame 78)
    // and the click at 4.5 s (about frame 270).
    runner.Run(300, 1.0f / 60.0f);

    const auto report = runner.Report();
    EXPECT_EQ(report["frames"], 300);
    EXPECT_EQ(report["scene"]["name"], "main");
    EXPECT_EQ(report["match"]["gameType"], "Tournament");
    EXPECT_EQ(report["match"]["Score"], 1);
    EXPECT_EQ(report["match"]["xpCount"], 2);
    // A tournament starts with five balls and one has been shot; the HUD's "11110" below shows the
    // same four.
    EXPECT_EQ(report["match"]["currentBallCount"], 4);
    EXPECT_EQ(report["match"]["paused"], true);
    EXPECT_EQ(report["hud"]["score"], "1");
    EXPECT_EQ(report["hud"]["multiplier"], "2X");
    EXPECT_EQ(report["hud"]["ballMarks"], "11110");
    // Paused mid-match: the HUD and the pause menu; the match-end holder shows nothing yet.
    EXPECT_EQ(report["panels"], (nlohmann::ordered_json{"Canvas", "Canvas/GameplayMenu", "Canvas/PauseMenu"}));

    // The story in order: the scene, the whistle, the kick with its sounds, the goal.
    std::vector<std::string> story;
    // Only chosen kinds and sounds are kept, so other events in the timeline do not disturb the
    // comparison, which is exact in both content and order.
    for (const auto& e : report["events"]) {
        const std::string kind = e["kind"], name = e["name"];
        if (kind == "scene" || kind == "kick" || kind == "goal" ||
            (kind == "sound" && (name == "m_StartWhistle" || name == "m_KickSound" || name == "m_ButtonClick")))
            story.push_back(kind + " " + name);
    }
    const std::vector<std::string> expected = {"scene main",   "sound m_StartWhistle", "sound m_KickSound",
                                               "kick Level_0", "goal Score 1",         "sound m_ButtonClick"};
    EXPECT_EQ(story, expected);
}

TEST_F(ScenarioRunTest, TheReportShowsTheProfileInUseAndTheMatchEndPanel) {
    using game::InventoryController;
    std::string error;
    auto script = Script::Parse("{\"actions\": []}", error);
    ASSERT_TRUE(script) << error;
    scenario::Runner runner(engine, input, ui, std::move(*script));
    EXPECT_TRUE(runner.Report()["profile"].is_null()) << "no profile is loaded before the first scene";
    EXPECT_EQ(runner.Report()["panels"], nlohmann::ordered_json::array());

    game::Global::m_GameType = game::GameType::Tournament;
    ASSERT_TRUE(engine.LoadSceneNow(1));
    runner.Run(2, 1.0f / 60.0f);
    ASSERT_TRUE(InventoryController::m_PlayerData);
    game::PlayerData& data = *InventoryController::m_PlayerData;
    // These two checks guard the fixed indexes 2 and 1 used below.
    ASSERT_GT(data.m_Balls.size(), 2u);
    ASSERT_GT(data.m_Obstacles.size(), 1u);
    InventoryController::m_ObsCoins = 250;
    // All balls are unequipped first, so that ball 2 is the only one the report can name as in
    // use.
    for (auto& ball : data.m_Balls) ball.m_IsEquiped = false;
    data.m_Balls[2].m_IsPurchased = data.m_Balls[2].m_IsEquiped = true;
    // Bought but not equipped: the report must count two obstacles owned, this one and one other,
    // and still give 0 as the one in use.
    data.m_Obstacles[1].m_IsPurchased = true;

    game::GameLogic::instance->GameOver();
    // Another 4 s of game time for the match-end panel to come up.
    runner.Run(240, 1.0f / 60.0f);
    const auto report = runner.Report();
    // An ordered_json object compares its keys in order as well, so these must stand in the order
    // the report writes them.
    const nlohmann::ordered_json profile = {{"coins", 250},
                                            {"ball", 2},
                                            {"stadium", 0},
                                            {"obstacle", 0},
                                            {"owned", {{"balls", 2}, {"stadiums", 1}, {"obstacles", 2}}}};
    EXPECT_EQ(report["profile"], profile);
    const auto& panels = report["panels"];
    EXPECT_NE(std::find(panels.begin(), panels.end(), "Canvas/GameOver"), panels.end()) << panels.dump();
    EXPECT_EQ(std::find(panels.begin(), panels.end(), "Canvas/PauseMenu"), panels.end()) << panels.dump();
}

TEST_F(ScenarioRunTest, ALineLoggedOnAWorkerThreadReachesTheTimelineOnTheMainLoop) {
    scenario::Runner runner(engine, input, ui, Script{});
    runner.Run(2, 1.0f / 60.0f);
    // The join makes sure the line has been logged before the check below, so an empty result
    // there means it is waiting, not that the thread was late.
    std::thread([] { engine::Log::Warning("from a worker"); }).join();
    auto logged = [&runner] {
        std::vector<long long> frames;
        for (const auto& e : runner.Events())
            if (e.kind == "log" && e.name == "[warning] from a worker") frames.push_back(e.frame);
        return frames;
    };
    EXPECT_TRUE(logged().empty()) << "a worker's line waits for the main loop";
    runner.Run(2, 1.0f / 60.0f);
    // Two frames had run, so the line lands on frame 3, the first of the second run. Comparing the
    // whole list also shows that it arrives just once.
    EXPECT_EQ(logged(), std::vector<long long>{3});
}

}  // namespace

namespace {

TEST_F(ScenarioRunTest, TheBotPlaysATournamentToItsEnd) {
    game::Global::m_GameType = game::GameType::Tournament;
    scenario::Bot bot(engine, input, nullptr);
    ASSERT_TRUE(engine.LoadSceneNow(1));
    engine.RunFrames(1, 1.0f / 60.0f);  // the match has started and counted its balls
    // Extra balls won on the way show as a rise of the ball count.
    int pickups = 0, last = game::GameLogic::instance->currentBallCount;
    // The limit of 3600 frames is one minute of game time; running into it fails the test instead
    // of hanging it.
    ASSERT_TRUE(engine.RunUntil(
        [&] {
            const int now = game::GameLogic::instance->currentBallCount;
            // The comparison adds 1 for a rise and 0 otherwise: 3 to 4 counts as a pickup, 4 to 3
            // is a ball spent.
            pickups += now > last;
            last = now;
            return game::Global::m_GameOver;
        },
        60 * 60, 1.0f / 60.0f));
    engine.RunFrames(30, 1.0f / 60.0f);
    // Five balls and the extra ones, the last shot counted though its ball was never cleared.
    EXPECT_EQ(static_cast<int>(bot.Shots().size()), 5 + pickups);
    for (const auto& shot : bot.Shots()) {
        EXPECT_TRUE(shot.result == "goal" || shot.result == "out" || shot.result == "no goal") << shot.result;
        EXPECT_FALSE(shot.level.empty());
    }
    // rfind from position 0 can match only at the very start, so this tests a prefix, such as "6
    // shots, 4 goals (", and leaves the rest of the summary open.
    EXPECT_EQ(bot.Summary().rfind(
                  std::to_string(bot.Shots().size()) + " shots, " + std::to_string(bot.Goals()) + " goals (", 0),
              0u);
}

}  // namespace

namespace {

TEST_F(ScenarioRunTest, AShotLimitEndsTheRunOnceThatManyShotsHavePlayedOut) {
    game::Global::m_GameType = game::GameType::Practice;
    scenario::Bot bot(engine, input, nullptr);
    bot.SetShotLimit(2);
    ASSERT_TRUE(engine.LoadSceneNow(1));
    engine.RunFrames(60 * 60, 1.0f / 60.0f);  // stops early, at the limit
    // Tells a stop at the limit from 3600 frames simply running out.
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(bot.Shots().size(), 2u);
}

}  // namespace

namespace {

TEST_F(ScenarioRunTest, AShotLimitBeyondTheMatchEndsTheRunWithTheMatch) {
    game::Global::m_GameType = game::GameType::Tournament;
    scenario::Bot bot(engine, input, nullptr);
    bot.SetShotLimit(50);
    ASSERT_TRUE(engine.LoadSceneNow(1));
    engine.RunFrames(60 * 60, 1.0f / 60.0f);
    // With a limit set, the end of the match also ends the run, though the limit was never
    // reached.
    EXPECT_TRUE(engine.QuitRequested()) << "the match's balls ran out long before 50 shots";
    EXPECT_TRUE(game::Global::m_GameOver);
    EXPECT_LT(bot.Shots().size(), 50u);
    // The five balls a tournament starts with must all have been shot; extra balls can only add to
    // that.
    EXPECT_GE(bot.Shots().size(), 5u);
}

// The platform ranks the players of one tournament against each other, so its matches must
// play the same levels in the same order, whatever else the players' own shots drew.
TEST_F(ScenarioRunTest, PlayersOfOneTournamentPlayTheSameLevelsWhateverTheyDrewBefore) {
    std::vector<std::vector<std::string>> played;
    // The number serves twice: as the count of extra draws before the match and as the bot's own
    // seed.
    for (std::uint32_t player : {9u, 10u, 11u}) {
        SCOPED_TRACE(player);
        game::Global::m_GameType = game::GameType::TimeAttack;
        // Static flags carry over from one pass to the next, so each pass sets them again.
        game::Global::m_GameOver = false;
        game::Global::m_IsDUVTournament = true;
        // What the link does, after a menu visit that drew more or less of the shared sequence.
        engine::Random::InitState(1234);
        game::Global::m_TournamentSeed = 1234;
        // Leaves the shared sequence 9, 10 or 11 draws along, so levels picked from it would
        // differ between players; m_TournamentSeed stays the same for all three.
        for (std::uint32_t i = 0; i < player; ++i) engine::Random::Value();
        scenario::Bot bot(engine, input, nullptr, player);
        ASSERT_TRUE(engine.LoadSceneNow(1));
        ASSERT_TRUE(engine.RunUntil([&] { return bot.Shots().size() >= 10; }, 90 * 60, 1.0f / 60.0f));
        std::vector<std::string> levels;
        // Exactly ten levels from each player, so the lists can be compared whole.
        for (std::size_t i = 0; i < 10; ++i) levels.push_back(bot.Shots()[i].level);
        played.push_back(levels);
        ASSERT_TRUE(engine.LoadSceneNow(0));
        game::Global::m_IsDUVTournament = false;
    }
    EXPECT_EQ(played[1], played[0]);
    EXPECT_EQ(played[2], played[0]);
    // The bots did play differently: the same levels did not come from the same shots.
    EXPECT_NE(std::set<std::string>(played[0].begin(), played[0].end()).size(), 1u);
}

// The bot plays the same swipes with the mouse and with a pad's right stick: the stick's
// pointer makes the same gestures within what a stick can do, so the goal rates stay close.
TEST_F(ScenarioRunTest, ThePadPathScoresAsTheMousePathDoes) {
    game::Global::m_GameType = game::GameType::Practice;
    scenes::SetOpenPitch(false);  // the wall and the keeper as a player meets them
    // Both hands get the same seeds for the shared sequence and for the bot, which leaves the
    // input path as the intended difference.
    auto rate = [&](scenario::Bot::Hand hand) {
        engine::Random::InitState(11);
        scenario::Bot bot(engine, input, nullptr, 11, hand);
        // ASSERT returns from the function without a value, which a lambda giving back a double
        // does not allow; hence EXPECT.
        EXPECT_TRUE(engine.LoadSceneNow(1));
        // Allows 600 frames, or 10 s of game time, for each of the 200 shots.
        EXPECT_TRUE(engine.RunUntil([&] { return bot.Shots().size() >= 200; }, 200 * 600, 1.0f / 60.0f));
        // The lower bound of 1 avoids dividing by zero when no shot was played.
        return 100.0 * bot.Goals() / std::max<std::size_t>(1, bot.Shots().size());
    };
    const double mouse = rate(scenario::Bot::Hand::Pointer);
    const double pad = rate(scenario::Bot::Hand::Pad);
    // The margin is in percentage points: with the mouse at 55 %, a pad rate of 46 % passes and 44
    // % fails.
    EXPECT_NEAR(pad, mouse, 10.0) << "mouse " << mouse << " %, pad " << pad << " %";
    // Two rates close to zero would also be near each other, so the pad must clear a floor of its
    // own.
    EXPECT_GT(pad, 30.0);
}

}  // namespace
