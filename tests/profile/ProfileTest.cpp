// The stored profile: its exact text, first launch, bad stored records, the list repair, the
// item in use, the price text reader, and a save killed halfway.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "ProfileFixture.h"
#include "game/util/PrefKeys.h"
#include "game/profile/ProductPrices.h"

namespace profiletest {
namespace {

using engine::ProtectedPrefs;
using game::InventoryController;
using game::Item;
using game::PlayerData;
using game::ShopProdType;

// Most tests follow one path: a record's text goes into the protected store, a restart drops what
// is in memory, and InventoryController::Load reads, completes or replaces the record. The results
// are then compared in four places: the working copies such as m_ObsCoins, the stored text, the
// log, and the files kept aside. Order matters, because Store restarts the game and with it resets
// the profile statics, so Prices comes after Store and before Load. PlayerData::FromJson and
// ToJson are also tested directly, without the stores. The last tests kill a saving process and
// run the prices component in a scene.
class ProfileTest : public DataFolderTest {
protected:
    void Prices(std::vector<int> balls, std::vector<int> stadiums, std::vector<int> obstacles) {
        InventoryController::SetPrices(balls, stadiums, obstacles);
    }
    // The restart does not save, so the text has to reach the file through the Save before it.
    // ASSERT macros need a function that returns void, which is why Stored uses EXPECT instead.
    void Store(const std::string& text) {
        ProtectedPrefs::SetString(game::keys::PlayerData, text);
        ASSERT_TRUE(ProtectedPrefs::Save());
        Restart(false);
    }
    // If the text holds no record, the test is marked as failed and goes on with an empty
    // PlayerData, so callers need not check an optional.
    PlayerData Stored() {
        auto parsed = PlayerData::FromJson(ProtectedPrefs::GetString(game::keys::PlayerData));
        EXPECT_TRUE(parsed.record.has_value());
        return parsed.record.value_or(PlayerData{});
    }
};

// This is the record for the prices {0, 150}, {0} and {0, 300}: one item per price, the first of
// each list owned and in use. It is compared character by character, so member order and spelling
// count, m_IsEquiped included. A member under a new name would make records already stored read as
// if it were missing.
constexpr const char* kGolden =
    R"({"m_Balls":[{"m_Price":0,"m_IsPurchased":true,"m_IsEquiped":true},{"m_Price":150,"m_IsPurchased":false,"m_IsEquiped":false}],"m_Stadiums":[{"m_Price":0,"m_IsPurchased":true,"m_IsEquiped":true}],"m_Obstacles":[{"m_Price":0,"m_IsPurchased":true,"m_IsEquiped":true},{"m_Price":300,"m_IsPurchased":false,"m_IsEquiped":false}],"m_Coins":0,"m_TourHighScore":0,"m_TimeAttackHighScore":0,"m_SoundOption":true})";

TEST_F(ProfileTest, AFreshRecordIsStoredAsTheKnownLine) {
    Prices({0, 150}, {0}, {0, 300});
    InventoryController::Load();
    EXPECT_EQ(ProtectedPrefs::GetString(game::keys::PlayerData), kGolden);
    // And the line reads back to the same record.
    EXPECT_EQ(PlayerData::FromJson(kGolden).record, InventoryController::m_PlayerData);
}

// The record's text is written by hand: it must be the JSON library's compact dump of the
// same members, whatever the numbers, and a kept buffer must hold only the latest record.
TEST(PlayerDataText, IsTheLibrarysCompactDumpAndAKeptBufferHoldsOnlyTheLatest) {
    // ordered_json keeps members in the order they are added. The plain json type sorts them by
    // name, which would put m_Coins before m_Obstacles and no longer match the handwritten text.
    auto dump = [](const PlayerData& d) {
        // Starting from array() makes an empty list dump as [], where a default value that got no
        // items would dump as null.
        auto items = [](const std::vector<Item>& list) {
            nlohmann::ordered_json a = nlohmann::ordered_json::array();
            // The library turns a braced list of pairs into an object when each pair starts with a
            // string, so this adds one object per item.
            for (const Item& i : list)
                a.push_back({{"m_Price", i.m_Price}, {"m_IsPurchased", i.m_IsPurchased}, {"m_IsEquiped", i.m_IsEquiped}});
            return a;
        };
        nlohmann::ordered_json o;
        o["m_Balls"] = items(d.m_Balls);
        o["m_Stadiums"] = items(d.m_Stadiums);
        o["m_Obstacles"] = items(d.m_Obstacles);
        o["m_Coins"] = d.m_Coins;
        o["m_TourHighScore"] = d.m_TourHighScore;
        o["m_TimeAttackHighScore"] = d.m_TimeAttackHighScore;
        o["m_SoundOption"] = d.m_SoundOption;
        return o.dump();
    };
    const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    const std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    PlayerData many;
    // The prices run from 0 to 39 * 150 = 5850, the even positions are owned, and position 3 alone
    // is in use. Ownership and use therefore differ from item to item, and swapped flags would
    // show.
    for (int i = 0; i < 40; ++i) many.m_Balls.push_back({i * 150, i % 2 == 0, i == 3});
    // Prices, unlike the counts, may be negative: the lowest int and the -1 below must read back
    // unchanged.
    many.m_Stadiums = {{lowest, true, false}};
    many.m_Obstacles = {{highest, false, true}, {-1, true, true}};
    many.m_Coins = highest;
    many.m_TourHighScore = 7;  // counts are 0 or more (a negative one reads as damage)
    many.m_TimeAttackHighScore = highest - 1;
    PlayerData empty;
    empty.m_SoundOption = true;
    std::string kept;
    // The order matters: the short record follows the long one in the same buffer, so text left
    // over from the long one would break the comparison.
    for (const PlayerData* d : {&many, &empty, &many}) {
        d->ToJson(kept);
        EXPECT_EQ(kept, dump(*d));
        EXPECT_EQ(PlayerData::FromJson(kept).record, *d);
    }
}

TEST_F(ProfileTest, FirstLaunchBuildsOneItemPerPriceWithTheFirstOwnedAndInUse) {
    Prices({0, 100, 200}, {0, 500}, {0, 50, 60, 70});
    InventoryController::Load();
    EXPECT_TRUE(InventoryController::m_IsInventoryLoaded);
    Restart(false);  // it was saved at once
    const PlayerData stored = Stored();
    ASSERT_EQ(stored.m_Balls.size(), 3u);
    ASSERT_EQ(stored.m_Stadiums.size(), 2u);
    ASSERT_EQ(stored.m_Obstacles.size(), 4u);
    for (const auto* list : {&stored.m_Balls, &stored.m_Stadiums, &stored.m_Obstacles}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            // Ownership depends on the position, not on the price, so it is the first item that is
            // given away.
            EXPECT_EQ((*list)[i].m_IsPurchased, i == 0);
            EXPECT_EQ((*list)[i].m_IsEquiped, i == 0);
        }
    }
    EXPECT_EQ(stored.m_Obstacles[3].m_Price, 70);
    EXPECT_EQ(stored.m_Coins, 0);
    EXPECT_EQ(stored.m_TourHighScore, 0);
    EXPECT_EQ(stored.m_TimeAttackHighScore, 0);
    EXPECT_TRUE(stored.m_SoundOption);
}

TEST_F(ProfileTest, AnEmptyOrNullRecordIsReplacedByAFreshOneWithoutKeepingAnything) {
    // Null or blank text counts as having no record yet, not as damage. That is why no file is
    // kept aside and the result equals a first launch.
    for (const char* text : {"null", "", "  "}) {
        SCOPED_TRACE(std::string("stored: '") + text + "'");
        Store(text);
        Prices({0, 150}, {0}, {0, 300});
        InventoryController::Load();
        EXPECT_EQ(InventoryController::m_ObsCoins, 0);
        EXPECT_EQ(ProtectedPrefs::GetString(game::keys::PlayerData), kGolden);
        EXPECT_EQ(CountFiles("PlayerData.unreadable"), 0);
        Restart(false);
    }
}

TEST_F(ProfileTest, TextThatIsNotJsonIsKeptInAFileBeforeTheFreshRecordReplacesIt) {
    // The text breaks off inside the list, after a readable coin count. The 5000 coins must not be
    // rescued into the fresh record, though they stay readable in the kept file.
    const std::string broken = R"({"m_Coins":5000, "m_Balls":[{"m_Price":0,)";
    Store(broken);
    Prices({0}, {0}, {0});
    InventoryController::Load();
    EXPECT_EQ(InventoryController::m_ObsCoins, 0);
    ASSERT_EQ(CountFiles("PlayerData.unreadable"), 1);
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename().string().rfind("PlayerData.unreadable", 0) == 0) {
            EXPECT_EQ(ReadFile(e.path()), broken);
            // The log has to give the kept file's full path, so that the old text can be found
            // again.
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, e.path().string()));
        }
    }
}

TEST_F(ProfileTest, DamagedStoredTextIsKeptAsideAndTheLogSaysWhatWasExpected) {
    // The first two texts are valid JSON of the wrong shape. The third is a readable object with
    // one bad member, and its text is kept aside all the same, although the record itself can be
    // used.
    struct Case {
        const char* stored;
        const char* logged;
    } cases[] = {
        {"[1,2,3]", "is JSON but not an object (it holds a list)"},
        {"42", "is JSON but not an object (it holds a number)"},
        {R"({"m_Coins":-5})", "has damaged members (m_Coins: expected 0 or more), read as zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Store(c.stored);
        Prices({0}, {0}, {0});
        InventoryController::Load();
        EXPECT_EQ(InventoryController::m_ObsCoins, 0) << "no coins are invented";
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("The stored profile ") + c.logged));
        EXPECT_EQ(CountFiles("PlayerData.unreadable"), 1);
        // The kept file is removed so that the next row again counts exactly one.
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().rfind("PlayerData.unreadable", 0) == 0) std::filesystem::remove(e.path());
        Restart(false);
    }
}

TEST_F(ProfileTest, LoadTakesTheWorkingCopiesAndSaveWritesThemBack) {
    Store(R"({"m_Balls":[{"m_Price":0,"m_IsPurchased":true,"m_IsEquiped":true}],"m_Stadiums":[],"m_Obstacles":[],)"
          R"("m_Coins":1200,"m_TourHighScore":33,"m_TimeAttackHighScore":44,"m_SoundOption":false})");
    InventoryController::Load();
    EXPECT_EQ(InventoryController::m_ObsCoins, 1200);
    EXPECT_EQ(InventoryController::m_ObsTourHighScore, 33);
    EXPECT_EQ(InventoryController::m_ObsTimeHighScore, 44);
    EXPECT_FALSE(InventoryController::m_SoundOption);

    // This changes the working copy alone. Save has to copy it into the record, which then reads
    // 1200 + 50 = 1250 after the restart.
    InventoryController::m_ObsCoins += 50;
    ASSERT_TRUE(InventoryController::Save());
    Restart(false);
    EXPECT_EQ(Stored().m_Coins, 1250);
}

TEST_F(ProfileTest, ReadingIgnoresUnknownMembersAndLeavesMissingOnesAtZero) {
    // A null list reads as an empty one and is not reported as a problem. The missing
    // m_SoundOption reads as false, although a fresh record starts with true.
    const auto parsed = PlayerData::FromJson(R"({"m_Coins":7,"m_Future":{"x":1},"m_Balls":null})");
    ASSERT_TRUE(parsed.record);
    EXPECT_EQ(parsed.record->m_Coins, 7);
    EXPECT_TRUE(parsed.record->m_Balls.empty());
    EXPECT_FALSE(parsed.record->m_SoundOption);
    EXPECT_TRUE(parsed.problems.empty());
    // Members of the wrong type read as zero and are named with what was expected; so are
    // counts below zero, which no play can make: no coins are invented from them.
    const auto odd = PlayerData::FromJson(
        R"({"m_Coins":"lots","m_SoundOption":1,"m_TourHighScore":-3,"m_TimeAttackHighScore":-1,"m_Balls":[7]})");
    ASSERT_TRUE(odd.record);
    EXPECT_EQ(odd.record->m_Coins, 0);
    EXPECT_EQ(odd.record->m_TourHighScore, 0);
    // The problems come in the record's own member order, not in that of the text, where m_Balls
    // stands last. Changing the order in which members are read changes this list.
    EXPECT_EQ(odd.problems, (std::vector<std::string>{
                                "m_Balls[0]: expected an object", "m_Coins: expected a whole number",
                                "m_TourHighScore: expected 0 or more", "m_TimeAttackHighScore: expected 0 or more",
                                "m_SoundOption: expected true or false"}));
    const auto negative = PlayerData::FromJson(R"({"m_Coins":-5})");
    ASSERT_TRUE(negative.record);
    EXPECT_EQ(negative.record->m_Coins, 0);
    EXPECT_EQ(negative.problems, std::vector<std::string>{"m_Coins: expected 0 or more"});
    // JSON that is not an object is unreadable, like text that is not JSON, and says what it holds.
    EXPECT_TRUE(PlayerData::FromJson("[1,2]").unreadable);
    EXPECT_EQ(PlayerData::FromJson("[1,2]").shape, "a list");
    EXPECT_EQ(PlayerData::FromJson("{").shape, "");
    EXPECT_TRUE(PlayerData::FromJson("{").unreadable);
    // Null is not an object either, yet it is not unreadable, in line with Load replacing it
    // without keeping a file.
    EXPECT_FALSE(PlayerData::FromJson("null").unreadable);
}

TEST_F(ProfileTest, ARecordWithFewerItemsThanThePricesGetsTheNewOnesUnownedAndIsSaved) {
    // Two balls owned, the second in use; products were added since.
    Store(
        R"({"m_Balls":[{"m_Price":0,"m_IsPurchased":true,"m_IsEquiped":false},)"
        R"({"m_Price":90,"m_IsPurchased":true,"m_IsEquiped":true}],)"
        R"("m_Stadiums":[{"m_Price":0,"m_IsPurchased":true,"m_IsEquiped":true},{"m_Price":5,"m_IsPurchased":true,"m_IsEquiped":false},)"
        R"({"m_Price":6,"m_IsPurchased":false,"m_IsEquiped":false}],"m_Coins":10})");
    // Two balls are stored against four prices, so positions 2 and 3 are added at 200 and 300. The
    // second ball keeps its stored 90 although the list now says 100.
    Prices({0, 100, 200, 300}, {0, 7}, {0, 40});
    InventoryController::Load();
    // Nothing is saved here, so the completed lists read back below were saved by Load itself.
    Restart(false);
    const PlayerData stored = Stored();
    ASSERT_EQ(stored.m_Balls.size(), 4u);
    EXPECT_EQ(stored.m_Balls[1], (Item{90, true, true}));  // a stored price is never changed
    EXPECT_EQ(stored.m_Balls[2], (Item{200, false, false}));
    EXPECT_EQ(stored.m_Balls[3], (Item{300, false, false}));
    // A longer list stays as it is: nothing owned is taken away.
    ASSERT_EQ(stored.m_Stadiums.size(), 3u);
    EXPECT_TRUE(stored.m_Stadiums[1].m_IsPurchased);
    // A list that was missing altogether starts like a fresh one.
    ASSERT_EQ(stored.m_Obstacles.size(), 2u);
    // Here the first item comes owned and in use, because the whole list is new. Items added to
    // the end of a list that already has some, like the balls above, come unowned.
    EXPECT_EQ(stored.m_Obstacles[0], (Item{0, true, true}));
    EXPECT_EQ(stored.m_Coins, 10);
}

TEST_F(ProfileTest, TheItemInUseIsTheFirstMarkedOne) {
    // The record is set up directly, without Load, so the marks are exactly those written here.
    InventoryController::m_PlayerData.emplace();
    auto& data = *InventoryController::m_PlayerData;
    // Positions 0 and 2 are both marked, and the lower one wins. The obstacles have no mark and
    // give -1, while the unlisted kind 7 gives 0.
    data.m_Balls = {{0, true, true}, {1, true, false}, {2, true, true}};
    data.m_Obstacles = {{0, true, false}, {1, false, false}};
    data.m_Stadiums = {{0, true, false}, {1, true, true}};
    EXPECT_EQ(InventoryController::GetCurrentItem(ShopProdType::Ball), 0);
    EXPECT_EQ(InventoryController::GetCurrentItem(ShopProdType::Obstacle), -1);
    EXPECT_EQ(InventoryController::GetCurrentItem(ShopProdType::Stadium), 1);
    EXPECT_EQ(InventoryController::GetCurrentItem(static_cast<ShopProdType>(7)), 0);
}

TEST_F(ProfileTest, GetPricesReadsOneIntegerPerLineAndStopsAtTheFirstBadOne) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> appended;
        const char* error;  // the line the log names
    };
    for (const Case& c : {Case{"10\n20\n30", true, {10, 20, 30}, nullptr}, Case{"10\n\n30", false, {10}, "line 2"},
                          Case{" -5 \n+6\t", true, {-5, 6}, nullptr}, Case{"7\n8\n", false, {7, 8}, "line 3"},
                          Case{"1.5", false, {}, "line 1"}, Case{"2147483648", false, {}, "line 1"}}) {
        SCOPED_TRACE(c.text);
        log.Clear();
        // The 99 shows that prices are appended to what the caller already has. Those read before
        // a bad line stay: "10\n\n30" leaves 99 and 10.
        std::vector<int> out{99};
        EXPECT_EQ(InventoryController::GetPrices(c.text, out), c.ok);
        std::vector<int> expected{99};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(out, expected);
        if (c.error)
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("GetPrices: ") + c.error + " is not an integer"));
        else
            EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "GetPrices"));
    }
}

TEST_F(ProfileTest, DeleteAllEmptiesBothStores) {
    // Both stores get a key first, so that finding them empty afterwards means something.
    ProtectedPrefs::SetInt("SCT", 3);
    engine::PlayerPrefs::SetInt("DailyBonusCount", 2);
    InventoryController::DeleteAll();
    EXPECT_TRUE(ProtectedPrefs::Store().Keys().empty());
    EXPECT_TRUE(engine::PlayerPrefs::Store().Keys().empty());
}

TEST_F(ProfileTest, SaveWithoutALoadedProfileWritesNothing) {
    // The test starts with no profile loaded. Save must refuse instead of storing an empty record,
    // which a later start would take for the player's own.
    EXPECT_FALSE(InventoryController::Save());
    EXPECT_FALSE(ProtectedPrefs::HasKey(game::keys::PlayerData));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no profile is loaded"));
}

// A child process saves the profile in a loop and is killed at a random moment; what the
// parent reads back is always one whole save: the record and a counter written in the same
// save agree, and the record's lists are complete.
TEST_F(ProfileTest, AProcessKilledWhileSavingLeavesTheOldOrTheNewProfileWhole) {
    // The three lists differ in length, 40, 4 and 8, so a list that was cut short or mixed up with
    // another shows in the sizes checked below.
    const std::vector<int> balls(40, 10), stadiums(4, 20), obstacles(8, 30);
    // The record exists before the first child starts, however slowly a loaded machine runs it.
    Prices(balls, stadiums, obstacles);
    InventoryController::Load();
    int lastSeen = 0;
    // The fixed seed repeats the same series of delays in each run, though where in a save the
    // kill lands still varies.
    std::mt19937 rng(12345);
    for (int round = 0; round < 12; ++round) {
        engine::Storage::CloseAll(false);  // no open database may cross the fork
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Log::SetConsoleEnabled(false);
            // From the second round on, the parent's restart has reset the prices before the fork,
            // so the child has to set them itself.
            InventoryController::SetPrices(balls, stadiums, obstacles);
            InventoryController::Load();
            // The count goes on from the last completed save, so it rises across the rounds. The
            // loop has no end of its own: the child leaves it by being killed or by a failed save.
            for (int i = ProtectedPrefs::GetInt("SaveCounter", 0) + 1;; ++i) {
                InventoryController::m_ObsCoins = i;
                // The flags of all the balls flip with each save, so a record mixed from two saves
                // would show both states or disagree with the counter.
                for (Item& b : InventoryController::m_PlayerData->m_Balls) b.m_IsPurchased = (i % 2) == 0;
                ProtectedPrefs::SetInt("SaveCounter", i);
                // _exit skips the exit handlers and static destructors copied from the parent. The
                // child then ends without a signal, which fails the WIFSIGNALED check below.
                if (!InventoryController::Save()) _exit(3);
            }
        }
        // The delay is 20 to 79 ms, since rng() % 60 gives 0 to 59.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 60));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone, and its file locks with it, before the parent
        // opens the stores again.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own";

        harness::RestartGame(false);
        ASSERT_TRUE(ProtectedPrefs::HasKey(game::keys::PlayerData)) << "round " << round;
        const auto parsed = PlayerData::FromJson(ProtectedPrefs::GetString(game::keys::PlayerData));
        ASSERT_TRUE(parsed.record) << "round " << round;
        const PlayerData& data = *parsed.record;
        const int counter = ProtectedPrefs::GetInt("SaveCounter", 0);
        EXPECT_EQ(data.m_Coins, counter) << "round " << round;
        ASSERT_EQ(data.m_Balls.size(), 40u);
        EXPECT_EQ(data.m_Stadiums.size(), 4u);
        EXPECT_EQ(data.m_Obstacles.size(), 8u);
        // Ball 0 is left out because a fresh record already owns it. With no save completed the
        // counter is 0, which is even although the other balls are unowned, hence the counter > 0.
        for (std::size_t i = 1; i < data.m_Balls.size(); ++i)
            EXPECT_EQ(data.m_Balls[i].m_IsPurchased, counter > 0 && counter % 2 == 0) << "round " << round;
        // An equal count is fine, as a child may be killed before its first save. A lower one
        // would mean that a completed save was lost.
        EXPECT_GE(counter, lastSeen);
        lastSeen = counter;
    }
    // If no child ever got to save, the checks above would pass on the first record alone.
    EXPECT_GT(lastSeen, 0) << "the children should have completed saves";
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, ""));
}

// --- ProductPrices in a scene --------------------------------------------------------------

class ProductPricesScene : public DataFolderTest {
protected:
    // The base class is constructed first and destroyed last, so the data folder is in place for
    // the engine's whole life.
    engine::Engine engine;
};

TEST_F(ProductPricesScene, HandsOverThePricesLoadsOnceAndRemovesItself) {
    // Fields are filled before the created hook runs, as a scene build does.
    engine.BeginBuild();
    auto& prices = engine::GameObject::Create("ProductPrices").AddComponent<game::ProductPrices>();
    prices.m_BallsPrice = {0, 150};
    prices.m_StadiumsPrice = {0};
    prices.m_ObstaclesPrices = {0, 300};
    engine.EndBuild();
    EXPECT_TRUE(InventoryController::m_IsInventoryLoaded);
    EXPECT_EQ(ProtectedPrefs::GetString(game::keys::PlayerData), kGolden);
    // The component has done its work by EndBuild, and the object is gone after one frame.
    engine.RunFrames(1, 1.0f / 60);
    EXPECT_EQ(engine::GameObject::Find("ProductPrices"), nullptr);

    // Entered again: the loaded profile is kept, whatever the new lists say.
    InventoryController::m_ObsCoins = 77;
    engine.BeginBuild();
    auto& again = engine::GameObject::Create("ProductPrices");
    // Five prices against the two stored balls would lengthen the list if Load ran again, and the
    // unsaved 77 coins would be lost. Both staying as they were shows that the second entry leaves
    // the loaded profile alone.
    again.AddComponent<game::ProductPrices>().m_BallsPrice = {0, 1, 2, 3, 4};
    engine.EndBuild();
    engine.RunFrames(1, 1.0f / 60);
    EXPECT_EQ(InventoryController::m_ObsCoins, 77);
    EXPECT_EQ(InventoryController::m_PlayerData->m_Balls.size(), 2u);
    EXPECT_EQ(engine::GameObject::Find("ProductPrices"), nullptr);
}

}  // namespace
}  // namespace profiletest
