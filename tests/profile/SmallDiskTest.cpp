// The stores on a small or failing disk: a whole session fits on a 2 MiB disk because the
// write-ahead log stays short; a save that finds the disk full makes room by copying the log
// into the database and tries once more; and a save that fails at any one of its writes, or
// whose disk dies there, leaves the last saved profile or the new one, whole, never a mix.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "DiskFull.h"
#include "ProfileFixture.h"
#include "engine/storage/Sealer.h"
#include "game/profile/PlayerData.h"
#include "game/util/PrefKeys.h"
#include "tests/harness/ErrorLog.h"

namespace profiletest {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::ProtectedPrefs;
using engine::PrefsStore;
using engine::Storage;
using engine::StoreId;
using game::InventoryController;

constexpr long long kSmallDisk = 2 * 1024 * 1024;
constexpr const char* kGoals = "AllGoalsCount";

class SmallDiskTest : public DataFolderTest {
protected:
    SmallDiskTest() {
        DiskFull::Install();
        DiskFull::ResetFaults();
    }
    ~SmallDiskTest() override {
        DiskFull::ResetFaults();
        Storage::CloseAll(false);
        if (!mounted.empty()) {
            engine::DataFolder::Set(folder);
            (void)umount2(mounted.c_str(), MNT_DETACH);
        }
    }
    void LoadProfile() {
        InventoryController::SetPrices({0, 150, 300}, {0, 500}, {0, 250});
        InventoryController::Load();
    }
    // A tmpfs of `bytes` as the data folder; false where this user may not mount one.
    bool MountDisk(long long bytes) {
        const fs::path point = folder / "disk";
        fs::create_directory(point);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (mount("tmpfs", point.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
        mounted = point;
        Storage::CloseAll(false);
        engine::DataFolder::Set(point / "curlshot");
        return true;
    }
    fs::path Wal() const { return engine::DataFolder::Path() / "protected.db-wal"; }
    fs::path mounted;
};

// --- a session on a small disk ------------------------------------------------------------------

enum class Disk { Tmpfs, Layer };

class SmallDiskSession : public SmallDiskTest, public ::testing::WithParamInterface<Disk> {};

TEST_P(SmallDiskSession, KeepsEveryCoinItReports) {
    if (GetParam() == Disk::Tmpfs) {
        if (!MountDisk(kSmallDisk)) GTEST_SKIP() << "no tmpfs may be mounted here (" << std::strerror(errno) << ")";
    } else {
        // The files the stores write count against the disk; the key and the lock file take a
        // block each beside them.
        DiskFull::LimitBytes = kSmallDisk - 8192;
    }
    LoadProfile();
    // A long evening of play: every goal and every reward is a save point of the protected
    // store, and now and then the plain one saves too. Left alone, the log of 800 saves would
    // need about 6 MB.
    long long walPeak = 0;
    std::int32_t coins = 0;
    int failed = 0;
    for (int save = 1; save <= 800; ++save) {
        coins += 7;
        InventoryController::m_ObsCoins = coins;
        ProtectedPrefs::SetInt(kGoals, save);
        failed += InventoryController::Save() ? 0 : 1;
        if (save % 25 == 0) {
            engine::PlayerPrefs::SetInt("DailyBonusCount", save / 25);
            failed += engine::PlayerPrefs::Save() ? 0 : 1;
        }
        std::error_code ec;
        walPeak = std::max<long long>(walPeak, static_cast<long long>(fs::file_size(Wal(), ec)));
    }
    EXPECT_EQ(failed, 0);
    EXPECT_LE(walPeak, 128 * 1024) << "the log stays short";
    Restart(false);
    LoadProfile();
    EXPECT_EQ(InventoryController::m_ObsCoins, coins);
    EXPECT_EQ(ProtectedPrefs::GetInt(kGoals), 800);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DailyBonusCount"), 32);
}

INSTANTIATE_TEST_SUITE_P(TwoMiB, SmallDiskSession, ::testing::Values(Disk::Tmpfs, Disk::Layer),
                         [](const auto& info) { return info.param == Disk::Tmpfs ? "Tmpfs" : "WriteLimitedLayer"; });

TEST_F(SmallDiskTest, ASaveThatFindsTheDiskFullCopiesTheLogInAndTriesOnceMore) {
    LoadProfile();
    ASSERT_TRUE(InventoryController::Save());
    Restart(false);  // closed: the log is in the database, which has all its pages
    LoadProfile();
    for (int i = 0; i < 3; ++i) {
        InventoryController::m_ObsCoins += 10;
        ASSERT_TRUE(InventoryController::Save());
    }
    // Not one byte more: the log can only grow by being emptied into the database first.
    DiskFull::LimitBytes = DiskFull::BytesUsed();
    InventoryController::m_ObsCoins = 500;
    EXPECT_TRUE(InventoryController::Save());
    EXPECT_FALSE(Storage::SavesFailing());
    EXPECT_FALSE(log.Contains(LogLevel::Error, "failed"));
    DiskFull::LimitBytes = 0;
    Restart(false);
    LoadProfile();
    EXPECT_EQ(InventoryController::m_ObsCoins, 500);
}

// A store made on a first start holds nothing a power cut could take, so setting it up waits for
// no sync; its first save waits for the disk as every save does.
TEST_F(SmallDiskTest, ANewStoreIsMadeWithoutWaitingForTheDiskButItsFirstSaveWaits) {
    ASSERT_FALSE(fs::exists(engine::DataFolder::Path() / "protected.db"));
    for (const StoreId id : {StoreId::Plain, StoreId::Protected}) {
        PrefsStore& store = Storage::Get(id);
        EXPECT_EQ(DiskFull::Syncs, 0) << "syncs while a new store was set up";
        store.SetInt("first", 1);
        ASSERT_TRUE(store.Save());
        EXPECT_GT(DiskFull::Syncs, 0) << "the first save did not wait for the disk";
        DiskFull::Syncs = 0;
    }
    ASSERT_TRUE(fs::exists(engine::DataFolder::Path() / "protected.db"));
    // Opened again, an existing store is set up as before and its saves wait too.
    Restart(false);
    LoadProfile();
    const long long opened = DiskFull::Syncs;
    InventoryController::m_ObsCoins = 50;
    ASSERT_TRUE(InventoryController::Save());
    EXPECT_GT(DiskFull::Syncs, opened);
    Restart(false);
    LoadProfile();
    EXPECT_EQ(InventoryController::m_ObsCoins, 50);
}

// --- crash safety: each write of a save fails in turn -------------------------------------------

// One generation of the profile: every value of it says which save wrote it.
struct Generation {
    std::int32_t coins = 0;
    std::int32_t goals = 0;
    std::int32_t best = 0;
};

Generation GenerationOf(int save) {
    return {100 + 10 * save, save, 1000 + save};
}

// What the folder holds, read as a new start would.
Generation Stored() {
    Generation g;
    const auto parsed = game::PlayerData::FromJson(ProtectedPrefs::GetString(game::keys::PlayerData));
    if (parsed.record) {
        g.coins = parsed.record->m_Coins;
        g.best = parsed.record->m_TourHighScore;
    }
    g.goals = ProtectedPrefs::GetInt(kGoals, -1);
    return g;
}

void Write(const Generation& g) {
    InventoryController::m_ObsCoins = g.coins;
    InventoryController::m_ObsTourHighScore = g.best;
    ProtectedPrefs::SetInt(kGoals, g.goals);
}

// The folder as it is now, open or not: the store's files without the shared memory, which a
// store builds again from the log.
void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name.ends_with("-shm") || name == engine::DataFolder::kLockFileName) continue;
        fs::copy_file(e.path(), to / name);
    }
}

class CrashSafetyTest : public SmallDiskTest {
protected:
    // The folder after `save` saves, each of its own generation, left open (its log not yet
    // copied into the database, as in a session).
    void SaveUpTo(int save) {
        for (int s = 1; s <= save; ++s) {
            Write(GenerationOf(s));
            ASSERT_TRUE(InventoryController::Save());
        }
    }
};

TEST_F(CrashSafetyTest, EveryWriteOfASaveThatFailsLeavesTheLastProfileOrTheNewOneWhole) {
    const fs::path base = folder / "base";
    const fs::path scratch = folder / "scratch";
    fs::create_directories(base);
    int points = 0, cases = 0, newOnes = 0;
    // Saves 1 to 20 take in the log's first copies into the database (every few saves) and its
    // starting over, so their write points differ.
    for (int save = 1; save <= 20; ++save) {
        // The folder before this save, from a session that made the saves before it.
        harness::RestartGame(false);
        fs::remove_all(base);
        engine::DataFolder::Set(base);
        LoadProfile();
        SaveUpTo(save - 1);
        const fs::path live = engine::DataFolder::Path();
        const std::string key = ReadFile(live / engine::Sealer::kKeyFileName);
        CopyFolder(live, scratch / "before");
        // How many write points this save has.
        DiskFull::Writes = 0;
        Write(GenerationOf(save));
        ASSERT_TRUE(InventoryController::Save());
        const long long writes = DiskFull::Writes;
        ASSERT_GT(writes, 0);
        points += static_cast<int>(writes);
        const Generation last = save == 1 ? GenerationOf(0) : GenerationOf(save - 1);
        const Generation next = GenerationOf(save);

        for (long long at = 1; at <= writes; ++at) {
            for (bool dies : {true, false}) {
                SCOPED_TRACE("save " + std::to_string(save) + ", write " + std::to_string(at) +
                             (dies ? ", the disk dies there" : ", that write alone fails"));
                harness::RestartGame(false);
                CopyFolder(scratch / "before", scratch / "run");
                engine::DataFolder::Set(scratch / "run");
                LoadProfile();
                ASSERT_EQ(Stored().goals, save == 1 ? -1 : last.goals);
                Write(next);
                DiskFull::Writes = 0;
                DiskFull::FailAt = at;
                DiskFull::DeadAfterFailure = dies;
                const bool saved = InventoryController::Save();
                // A store that lived on after one failed write saves at its next save point.
                const bool savedLater = !dies && !saved && InventoryController::Save();
                // The process ends here, its disk as the failure left it; then a new start.
                Storage::CloseAll(false);
                DiskFull::FailAt = 0;
                DiskFull::DeadAfterFailure = false;
                harness::RestartGame(false);
                engine::DataFolder::Set(scratch / "run");
                LoadProfile();
                const Generation got = Stored();
                const bool isNext = got.coins == next.coins && got.goals == next.goals && got.best == next.best;
                const bool isLast = save == 1
                                        ? got.goals == -1 && got.coins == 0
                                        : got.coins == last.coins && got.goals == last.goals && got.best == last.best;
                EXPECT_TRUE(isNext || isLast)
                    << "coins " << got.coins << ", goals " << got.goals << ", best " << got.best;
                if (saved || savedLater) {
                    EXPECT_TRUE(isNext) << "a save that said it succeeded is kept";
                }
                EXPECT_EQ(ReadFile(engine::DataFolder::Path() / engine::Sealer::kKeyFileName), key);
                for (const auto& e : fs::directory_iterator(engine::DataFolder::Path()))
                    EXPECT_EQ(e.path().filename().string().find(".broken-"), std::string::npos) << e.path();
                newOnes += isNext ? 1 : 0;
                ++cases;
            }
        }
    }
    // Failed saves log their errors; a few saves do not fail at all at some points (a
    // failed sync of the folder, say), which is what SQLite allows.
    harness::ExpectErrorLog("Protected preferences");
    std::printf("crash safety: %d write points over 20 saves, %d cases, %d kept the new profile\n", points, cases,
                newOnes);
}

}  // namespace
}  // namespace profiletest
