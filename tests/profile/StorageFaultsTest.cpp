// What the stores do when the disk or the folder lets them down: a condition that may pass (a
// full disk, a missing permission, a read-only file, a folder in the way) leaves every file as
// it was and runs the session in memory; a save that fails is tried again at the next save
// point and the player is told; a second copy of the game never plays on the same files.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

#include "DiskFull.h"
#include "ProfileFixture.h"
#include "engine/storage/Sealer.h"
#include "game/ui/SaveNotice.h"
#include "scenes/SaveNoticeSetup.h"
#include "tests/harness/ErrorLog.h"

namespace profiletest {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::ProtectedPrefs;
using engine::Storage;

constexpr uid_t kNobody = 65534;

// Every file of the folder with a digest of its contents, to show later that none was moved
// or changed.
using Files = std::map<std::string, std::string>;
Files Snapshot(const fs::path& folder) {
    Files all;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        if (name == engine::DataFolder::kLockFileName) continue;  // holds the process id
        if (!e.is_regular_file()) {
            all[name] = "<folder>";
            continue;
        }
        const std::string text = ReadFile(e.path());
        all[name] = std::to_string(text.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(text));
    }
    return all;
}

// Each file of `before` is still there as it was, and nothing was set aside. (A store may leave
// an empty log or shared-memory file of its own beside them.)
void ExpectUnchanged(const fs::path& folder, const Files& before) {
    const Files now = Snapshot(folder);
    for (const auto& [name, what] : before) {
        const auto it = now.find(name);
        EXPECT_TRUE(it != now.end() && it->second == what)
            << name << " was " << what << ", now " << (it == now.end() ? "gone" : it->second);
    }
    for (const auto& [name, what] : now) EXPECT_EQ(name.find(".broken-"), std::string::npos) << name;
}

// Runs `body` in a child process as an unprivileged user, where permissions hold (root passes
// every check); returns its exit status. The body reports what failed on stderr.
int AsUnprivileged(const fs::path& folder, const std::function<int()>& body) {
    if (getuid() == 0) {
        for (const auto& e : fs::recursive_directory_iterator(folder)) (void)lchown(e.path().c_str(), kNobody, kNobody);
        (void)chown(folder.c_str(), kNobody, kNobody);
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A check inside the child: a miss is a line on stderr and a failing exit status.
struct ChildChecks {
    int failed = 0;
    void operator()(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "child check failed: %s\n", what);
            ++failed;
        }
    }
};

class StorageFaultsTest : public DataFolderTest {
protected:
    StorageFaultsTest() { DiskFull::Install(); }
    ~StorageFaultsTest() override {
        // Back to root's files, so the fixture can remove them.
        if (getuid() == 0) {
            std::error_code ec;
            for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
                (void)lchown(e.path().c_str(), 0, 0);
                if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
        }
    }
    // A profile worth keeping in both stores, on disk.
    void SaveProgress() {
        ProtectedPrefs::SetInt("Coins", 750);
        engine::PlayerPrefs::SetInt("DailyBonusCount", 3);
        ASSERT_TRUE(Storage::SaveAll());
        Storage::CloseAll(false);
    }
    void ExpectProgressBack() {
        Restart(false);
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 750);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("DailyBonusCount"), 3);
        EXPECT_TRUE(ProtectedPrefs::Store().IsPersistent());
    }
    fs::path KeyFile() const { return folder / engine::Sealer::kKeyFileName; }
};

// --- conditions that pass are not damage ------------------------------------------------------

TEST_F(StorageFaultsTest, AFullDiskAtStartLeavesTheFilesAloneAndTheSessionRunsInMemory) {
    SaveProgress();
    const auto before = Snapshot(folder);
    {
        DiskFull::Scope full;
        EXPECT_FALSE(ProtectedPrefs::Store().IsPersistent());
        EXPECT_FALSE(engine::PlayerPrefs::Store().IsPersistent());
        ProtectedPrefs::SetInt("Coins", 800);
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 800);
        EXPECT_FALSE(Storage::SaveAll());
        Storage::CloseAll(true);
    }
    ExpectUnchanged(folder, before);
    EXPECT_EQ(log.Count("values are kept for this session only"), 2);
    EXPECT_FALSE(log.Contains("moved the unreadable store"));
    harness::ExpectErrorLog("database or disk is full");
    ExpectProgressBack();
}

TEST_F(StorageFaultsTest, AWriteAheadLogThatIsAFolderLeavesTheFilesAlone) {
    SaveProgress();
    fs::create_directory(folder / "protected.db-wal");
    const auto before = Snapshot(folder);
    EXPECT_FALSE(ProtectedPrefs::HasKey("Coins"));
    EXPECT_FALSE(ProtectedPrefs::Store().IsPersistent());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DailyBonusCount"), 3);  // the other store is fine
    Storage::CloseAll(true);
    ExpectUnchanged(folder, before);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "protected.db; its files are left as they are"));
    harness::ExpectErrorLog("unable to open database file");
    fs::remove(folder / "protected.db-wal");
    ExpectProgressBack();
}

TEST_F(StorageFaultsTest, AKeyThatIsNotAFileIsLeftAloneAndTheProtectedStoreRunsInMemory) {
    SaveProgress();
    const std::string key = ReadFile(KeyFile());
    fs::rename(KeyFile(), folder / "key-kept");
    fs::create_directory(KeyFile());
    const auto before = Snapshot(folder);
    ProtectedPrefs::SetInt("Coins", 10);
    EXPECT_FALSE(ProtectedPrefs::Save());
    Storage::CloseAll(true);
    ExpectUnchanged(folder, before);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "protected.key is not a regular file"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "(its key cannot be had); values are kept for this session only"));
    harness::ExpectErrorLog("key for this session only");
    fs::remove(KeyFile());
    fs::rename(folder / "key-kept", KeyFile());
    ExpectProgressBack();
}

// Permissions: root would read and write through them, so the game runs as another user.
struct PermissionCase {
    const char* name;
    const char* file;  // made unreadable (key) or read-only (store)
    mode_t mode;
    const char* logged;  // what the store says
};

class PermissionTest : public StorageFaultsTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionTest, AFileOutOfReachIsLeftAloneAndComesBackWithItsPermission) {
    const PermissionCase& c = GetParam();
    SaveProgress();
    const fs::path file = folder / c.file;
    const auto before = Snapshot(folder);
    const int status = AsUnprivileged(folder, [&] {
        ChildChecks check;
        chmod(file.c_str(), c.mode);
        check(!ProtectedPrefs::HasKey("Coins"), "the protected value is out of reach");
        check(!ProtectedPrefs::Store().IsPersistent(), "the protected store runs in memory");
        ProtectedPrefs::SetInt("Coins", 5);
        check(!ProtectedPrefs::Save(), "a save in memory reports that it saved nothing");
        check(log.Contains(LogLevel::Error, c.logged), c.logged);
        check(log.Contains(LogLevel::Error, "values are kept for this session only"), "says it keeps the session only");
        check(!log.Contains("moved the"), "moves nothing aside");
        Storage::CloseAll(true);
        chmod(file.c_str(), 0600);
        return check.failed;
    });
    EXPECT_EQ(status, 0) << "see the child's lines above";
    ExpectUnchanged(folder, before);
    ExpectProgressBack();
}

INSTANTIATE_TEST_SUITE_P(OutOfReach, PermissionTest,
                         ::testing::Values(PermissionCase{"UnreadableKey", "protected.key", 0000, "Permission denied"},
                                           PermissionCase{"ReadOnlyStore", "protected.db", 0400,
                                                          "the file is read-only"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only what was read and found damaged goes aside.
TEST_F(StorageFaultsTest, AnEmptyKeyFileIsDamagedAndMovedAside) {
    SaveProgress();
    WriteFile(KeyFile(), "");
    EXPECT_FALSE(ProtectedPrefs::HasKey("Coins"));
    EXPECT_TRUE(ProtectedPrefs::Store().IsPersistent());
    EXPECT_EQ(CountFiles(std::string(engine::Sealer::kKeyFileName) + ".broken-"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "protected.key is damaged"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Moved the damaged protected preferences key"));
}

// --- a save that fails ------------------------------------------------------------------------

TEST_F(StorageFaultsTest, AFailedSaveIsTriedAgainAtTheNextSavePointAndNothingIsLost) {
    ProtectedPrefs::SetInt("Coins", 100);
    ASSERT_TRUE(ProtectedPrefs::Save());
    EXPECT_FALSE(Storage::SavesFailing());
    {
        DiskFull::Scope full;
        ProtectedPrefs::SetInt("Coins", 350);  // a claimed reward
        EXPECT_FALSE(ProtectedPrefs::Save());
        EXPECT_TRUE(Storage::SavesFailing());
        EXPECT_TRUE(ProtectedPrefs::Store().HasPendingChanges());
        EXPECT_FALSE(ProtectedPrefs::Save());  // still full: still pending
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "failed (commit): database or disk is full; the changes are kept"));
    // Room again: the next save point, of either store, writes what the failed ones could not.
    engine::PlayerPrefs::SetInt("Other", 1);
    EXPECT_TRUE(engine::PlayerPrefs::Save());
    EXPECT_FALSE(Storage::SavesFailing());
    EXPECT_FALSE(ProtectedPrefs::Store().HasPendingChanges());
    Restart(false);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 350);
}

TEST_F(StorageFaultsTest, AStoreInMemoryWithNothingChangedLostNothing) {
    fs::create_directory(folder / "protected.db-wal");
    ProtectedPrefs::Store();
    EXPECT_TRUE(ProtectedPrefs::Save());
    EXPECT_FALSE(Storage::SavesFailing());
    ProtectedPrefs::SetInt("Coins", 1);
    EXPECT_FALSE(ProtectedPrefs::Save());
    EXPECT_TRUE(Storage::SavesFailing());
    harness::ExpectErrorLog("protected.db");
}

class SaveNoticeTest : public StorageFaultsTest {
protected:
    engine::Engine engine;
};

TEST_F(SaveNoticeTest, TheNoticeShowsWhileSavesFailAndGoesWithTheFirstThatSucceeds) {
    ProtectedPrefs::SetInt("Coins", 1);
    ASSERT_TRUE(ProtectedPrefs::Save());
    engine.RegisterScene("any", [](engine::Scene&) { scenes::BuildSaveNotice(); });
    engine.LoadSceneNow(0);
    engine.RunFrames(2, 1.0f / 60.0f);
    engine::GameObject* holder = engine::GameObject::Find("SaveNoticeHolder");
    ASSERT_NE(holder, nullptr);
    engine::GameObject* notice = holder->GetChild(0);
    ASSERT_EQ(notice->name, "SaveNotice");
    EXPECT_FALSE(notice->ActiveSelf());
    {
        DiskFull::Scope full;
        ProtectedPrefs::SetInt("Coins", 2);
        EXPECT_FALSE(ProtectedPrefs::Save());
        engine.RunFrames(1, 1.0f / 60.0f);
        EXPECT_TRUE(notice->ActiveSelf());
    }
    harness::ExpectErrorLog("database or disk is full");
    engine.RunFrames(5, 1.0f / 60.0f);
    EXPECT_TRUE(notice->ActiveSelf());  // nothing saved yet
    ASSERT_TRUE(ProtectedPrefs::Save());
    engine.RunFrames(1, 1.0f / 60.0f);
    EXPECT_FALSE(notice->ActiveSelf());
}

// --- one copy of the game per folder ----------------------------------------------------------

TEST_F(StorageFaultsTest, ASecondCopyFindsTheFolderInUseAndLeavesItsFilesAlone) {
    SaveProgress();
    engine::DataFolder::Set(folder);  // lets go of it here
    // The other copy: a process that holds the folder until it is killed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t other = fork();
    if (other == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
        engine::DataFolder::Set(folder);
        const bool held = engine::DataFolder::Claim() == engine::FolderClaim::Held;
        (void)!write(ready[1], held ? "1" : "0", 1);
        for (;;) pause();
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(answer, '1');

    engine::DataFolder::Set(folder);  // this copy, starting
    std::string holder;
    EXPECT_EQ(engine::DataFolder::Claim(&holder), engine::FolderClaim::InUse);
    EXPECT_EQ(holder, std::to_string(other));
    const auto before = Snapshot(folder);
    EXPECT_FALSE(ProtectedPrefs::HasKey("Coins"));
    EXPECT_FALSE(ProtectedPrefs::Store().IsPersistent());
    EXPECT_FALSE(engine::PlayerPrefs::Store().IsPersistent());
    ProtectedPrefs::SetInt("Coins", 1);
    EXPECT_FALSE(Storage::SaveAll());
    Storage::CloseAll(true);
    ExpectUnchanged(folder, before);
    EXPECT_EQ(log.Count("(another copy of the game is using the data folder); values are kept for this session only"),
              2);

    // However the other copy ends, its lock goes with it.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_EQ(engine::DataFolder::Claim(), engine::FolderClaim::Held);
    EXPECT_EQ(engine::DataFolder::Claim(), engine::FolderClaim::Held);  // held once, kept
    ExpectProgressBack();
}

TEST_F(StorageFaultsTest, ALockFileThatCannotBeHadKeepsTheSessionInMemory) {
    fs::create_directory(folder / engine::DataFolder::kLockFileName);
    EXPECT_EQ(engine::DataFolder::Claim(), engine::FolderClaim::Unavailable);
    EXPECT_FALSE(ProtectedPrefs::Store().IsPersistent());
    EXPECT_FALSE(engine::PlayerPrefs::Store().IsPersistent());
    EXPECT_FALSE(fs::exists(KeyFile()));                     // not even a key is made
    EXPECT_EQ(log.Count("Cannot lock the data folder"), 1);  // said once
    EXPECT_EQ(log.Count("(the data folder cannot be locked); values are kept for this session only"), 2);
}

}  // namespace
}  // namespace profiletest
