// The two preference stores: values survive a restart only through Save, the protected file
// hides names and values and rejects edits, a broken file is moved aside.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "ProfileFixture.h"
#include "engine/services/DateTime.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Sealer.h"
#include "tests/harness/ErrorLog.h"

namespace profiletest {
namespace {

using engine::PrefsStore;
using engine::Storage;
using engine::StoreId;

// Exercises the plain and protected preference stores through saves, restarts and deliberate
// changes on disk. The parameterised tests run once per store id and compare what reads back with
// what was logged. Later tests go around the stores, using SQLite or plain file calls to alter the
// database, its key or the environment, then read through the usual calls to see what survives.
// Order matters: a store with its file open is closed before that file is changed from outside,
// and the next access opens it again.
class StorageTest : public DataFolderTest, public ::testing::WithParamInterface<StoreId> {
protected:
    // Looked up afresh at each use, so no test holds a reference across a Restart or CloseAll.
    PrefsStore& Store() { return Storage::Get(GetParam()); }
};

TEST_P(StorageTest, SavedValuesOfEveryKindSurviveARestart) {
    Store().SetInt("count", -42);
    // 0.25 is exact in binary, so a mismatch after the restart would be a storage error and not
    // rounding.
    Store().SetFloat("volume", 0.25f);
    // Quotes, a line break and a letter outside ASCII would show up any escaping or encoding
    // trouble on the way to the file and back.
    Store().SetString("name", "Zoë \"quoted\"\nline two");
    Store().SetString("empty", "");
    ASSERT_TRUE(Store().Save());
    Restart(false);

    EXPECT_EQ(Store().GetInt("count"), -42);
    EXPECT_FLOAT_EQ(Store().GetFloat("volume"), 0.25f);
    EXPECT_EQ(Store().GetString("name"), "Zoë \"quoted\"\nline two");
    // Presence is asked apart from the value, so a stored text cannot be mistaken for a default
    // handed back for a missing key.
    EXPECT_TRUE(Store().HasKey("empty"));
    EXPECT_EQ(Store().GetString("empty", "default"), "");
    // A missing key and a key of another kind both give the default.
    EXPECT_EQ(Store().GetInt("missing", 7), 7);
    EXPECT_EQ(Store().GetInt("name", 7), 7);
    EXPECT_EQ(Store().GetString("count", "d"), "d");
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, ""));
}

TEST_P(StorageTest, ChangesAfterTheLastSaveAreLostWithoutOne) {
    Store().SetInt("kept", 1);
    ASSERT_TRUE(Store().Save());
    // From here the store and its file differ: the store says 2, the file still holds 1. The
    // restart does not save, so 1 must come back.
    Store().SetInt("kept", 2);
    Store().SetInt("lost", 3);
    Restart(false);
    EXPECT_EQ(Store().GetInt("kept"), 1);
    EXPECT_FALSE(Store().HasKey("lost"));
}

// The counters' save point, which does not wait for the disk: what it wrote is in the file for
// the next start all the same, and a durable save after it carries on from there.
TEST_P(StorageTest, ARelaxedSaveReachesTheFileAndTheNextSaveBuildsOnIt) {
    Store().SetInt("goals", 1);
    ASSERT_TRUE(Store().Save(PrefsStore::Durability::Relaxed));
    // A relaxed save settles the changes as far as the store is concerned; only the wait for the
    // disk is left out.
    EXPECT_FALSE(Store().HasPendingChanges());
    Store().SetInt("goals", 2);
    Store().SetInt("misses", 5);
    ASSERT_TRUE(Store().Save(PrefsStore::Durability::Relaxed));
    // Only the reward is new in this last save. The goals (1, then 2) and the misses were written
    // by the relaxed saves and must still be there beneath it.
    Store().SetString("reward", "claimed");
    ASSERT_TRUE(Store().Save());
    Restart(false);
    EXPECT_EQ(Store().GetInt("goals"), 2);
    EXPECT_EQ(Store().GetInt("misses"), 5);
    EXPECT_EQ(Store().GetString("reward"), "claimed");
}

TEST_P(StorageTest, DeletionsReachTheFileOnSave) {
    Store().SetInt("a", 1);
    Store().SetInt("b", 2);
    Store().SetInt("c", 3);
    ASSERT_TRUE(Store().Save());
    // A deletion shows in the store at once, before any save; the restart further down proves that
    // it reached the file too.
    Store().DeleteKey("a");
    EXPECT_FALSE(Store().HasKey("a"));
    ASSERT_TRUE(Store().Save());
    Restart(false);
    EXPECT_FALSE(Store().HasKey("a"));
    EXPECT_EQ(Store().GetInt("b"), 2);

    // The order within one save counts: were the clearing written after the new value, "after"
    // would vanish as well. Comparing the whole key list also proves that "b" and "c" are gone.
    Store().DeleteAll();
    Store().SetInt("after", 4);  // set after DeleteAll, in the same save
    ASSERT_TRUE(Store().Save());
    Restart(false);
    EXPECT_EQ(Store().Keys(), std::vector<std::string>{"after"});
}

// Damage of every kind: bytes that are not a database, a file cut short (SQLite would take a
// file of 0 or 1 bytes for an empty database and start afresh in silence), and a database of
// another shape (every read would fail, and every start would run in memory).
TEST_P(StorageTest, ADamagedFileIsMovedAsideAndAnEmptyStoreStarts) {
    const auto file = GetParam() == StoreId::Plain ? PlainFile() : ProtectedFile();
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* logged;
    } cases[] = {
        {"garbage", [&] { WriteFile(file, std::string(4096, '\x5a')); }, "failed: file is not a database"},
        {"cut to 0 bytes", [&] { std::filesystem::resize_file(file, 0); }, "it holds 0 bytes, too few for a database"},
        {"cut to 1 byte", [&] { std::filesystem::resize_file(file, 1); }, "it holds 1 byte, too few for a database"},
        {"another table",
         [&] {
             // The file stays a valid database that opens without error; only its table differs,
             // with columns key and value and no v. So the columns themselves have to be checked
             // to notice it.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "DROP TABLE entries; CREATE TABLE entries(key TEXT, value TEXT)", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         "its table has other columns than the game's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and the set-aside copies of the case before are cleared, so that the messages
        // and the count of exactly one below belong to this case.
        log.Clear();
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().find(".broken-") != std::string::npos) std::filesystem::remove(e.path());
        Store().SetInt("a", 1);
        ASSERT_TRUE(Store().Save());
        Storage::CloseAll(false);
        // Removed after the close and before the damage: SQLite could replay a leftover
        // write-ahead log at the next open and bring back sound pages, which would hide the
        // damage.
        std::filesystem::remove(file.string() + "-wal");
        std::filesystem::remove(file.string() + "-shm");
        c.damage();
        // Taken before the store is opened again, to compare with the copy that was set aside byte
        // for byte.
        const std::string damaged = ReadFile(file);

        // This first access opens the damaged file, so the move and its log lines happen here. The
        // store that replaces it is on disk, not in memory.
        EXPECT_FALSE(Store().HasKey("a"));
        EXPECT_TRUE(Store().IsPersistent());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "moved the unreadable store to"));
        ASSERT_EQ(CountFiles(file.filename().string() + ".broken-"), 1);
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            // The companions of a moved database can share its prefix but hold other bytes, so
            // names ending in -wal or -shm are left out of the comparison.
            const bool copy = name.rfind(file.filename().string() + ".broken-", 0) == 0 && !name.ends_with("-wal") &&
                              !name.ends_with("-shm");
            if (copy) {
                EXPECT_EQ(ReadFile(e.path()), damaged);
            }
        }

        Store().SetInt("b", 2);
        ASSERT_TRUE(Store().Save());
        Restart(false);
        EXPECT_EQ(Store().GetInt("b"), 2);
        // Leaves an empty, saved and closed store behind, so the next case starts without "b".
        Store().DeleteAll();
        ASSERT_TRUE(Store().Save());
        Storage::CloseAll(false);
    }
}

TEST_P(StorageTest, AFolderInPlaceOfTheFileIsLeftAloneAndTheSessionRunsInMemory) {
    const auto file = GetParam() == StoreId::Plain ? PlainFile() : ProtectedFile();
    // Made before the first call to Store(), so that the very first open runs into it.
    std::filesystem::create_directory(file);  // a folder where the database should be
    // A file inside shows that the folder was neither emptied nor swapped for a new one.
    WriteFile(file / "inside", "kept");
    Store().SetInt("a", 1);
    EXPECT_EQ(Store().GetInt("a"), 1);
    EXPECT_FALSE(Store().IsPersistent());
    EXPECT_FALSE(Store().Save());
    EXPECT_EQ(CountFiles(file.filename().string() + ".broken-"), 0);
    EXPECT_EQ(ReadFile(file / "inside"), "kept");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "failed: unable to open database file"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "its files are left as they are; values are kept for this session only"));
    // Once the folder is gone the store works again.
    std::filesystem::remove_all(file);
    // The first "a" lived only in memory, so a new value is set after the restart to show that
    // saving to the file works.
    Restart(false);
    Store().SetInt("a", 2);
    EXPECT_TRUE(Store().Save());
    EXPECT_TRUE(Store().IsPersistent());
}

// The name generator makes the store readable in the test's name, so a failure says which of the
// two it was.
INSTANTIATE_TEST_SUITE_P(BothStores, StorageTest, ::testing::Values(StoreId::Plain, StoreId::Protected),
                         [](const auto& info) { return info.param == StoreId::Plain ? "Plain" : "Protected"; });

TEST_F(DataFolderTest, WithoutAUsableFolderTheStoresKeepValuesForTheSessionOnly) {
    WriteFile(folder / "occupied", "a file, not a folder");
    Storage::CloseAll(false);
    // The path leads through a regular file, so the folder cannot be created even by root, whom a
    // missing permission would not stop.
    engine::DataFolder::Set(folder / "occupied" / "curlshot");
    engine::ProtectedPrefs::SetInt("SCT", 2);
    engine::PlayerPrefs::SetInt("DailyBonusCount", 1);
    EXPECT_EQ(engine::ProtectedPrefs::GetInt("SCT"), 2);
    EXPECT_FALSE(engine::ProtectedPrefs::Store().IsPersistent());
    // Both stores hold a change that has nowhere to go, so the joint save must report failure.
    EXPECT_FALSE(Storage::SaveAll());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot create the data folder"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot lock the data folder"));
    // Each store says on its own that it keeps its values for the session.
    EXPECT_EQ(log.Count("(the data folder cannot be locked); values are kept for this session only"), 2);
}

TEST(DataFolderPath, FollowsXdgDataHomeAndFallsBackToTheHomeFolder) {
    // The values are copied into strings because setenv may invalidate what getenv returned;
    // afterwards the pointers only tell whether a variable was set at all.
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string keepXdg = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    const std::string keepHome = savedHome ? savedHome : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(engine::DataFolder::FromEnvironment(), "/data/xdg/curlshot");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);  // relative paths are invalid there
    EXPECT_EQ(engine::DataFolder::FromEnvironment(), "/home/player/.local/share/curlshot");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::DataFolder::FromEnvironment(), "/home/player/.local/share/curlshot");
    // XDG_DATA_HOME is already unset here, so it needs putting back only if it existed. HOME still
    // holds the test's path and has to be either restored or removed.
    if (savedXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    if (savedHome) setenv("HOME", keepHome.c_str(), 1);
    else unsetenv("HOME");
}

// --- the protected store -------------------------------------------------------------------

class ProtectedStoreTest : public DataFolderTest {
protected:
    // Runs SQL on the protected file directly, as a player with a database editor would.
    void EditFile(const char* sql) {
        // The store lets go of the file before a second connection writes to it; the restart at
        // the end makes later reads come from the edited file.
        Storage::CloseAll(true);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ProtectedFile().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // An expectation and not an assertion, so that after a failed statement the message is
        // still freed and the connection closed.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        harness::RestartGame(false);
    }
    // Changes one byte in the middle of the first entry's sealed value.
    void FlipOneByte() {
        Storage::CloseAll(true);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ProtectedFile().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid, v FROM entries ORDER BY rowid LIMIT 1", -1, &read, nullptr);
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
        const sqlite3_int64 row = sqlite3_column_int64(read, 0);
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(read, 1));
        // SQLite's blob pointer is good only until the statement is finalized, so the bytes are
        // copied out first.
        std::vector<unsigned char> v(p, p + sqlite3_column_bytes(read, 1));
        sqlite3_finalize(read);
        // Flips the lowest bit of the middle byte: in a value of 40 bytes, that of byte 20. The
        // length stays the same, so only the contents can give the edit away.
        v[v.size() / 2] ^= 0x01;
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(db, "UPDATE entries SET v = ?1 WHERE rowid = ?2", -1, &write, nullptr);
        sqlite3_bind_blob(write, 1, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write, 2, row);
        EXPECT_EQ(sqlite3_step(write), SQLITE_DONE);
        sqlite3_finalize(write);
        sqlite3_close(db);
        harness::RestartGame(false);
    }
};

TEST_F(ProtectedStoreTest, NamesAndValuesAreNotReadableInTheFile) {
    engine::ProtectedPrefs::SetString("PlayerData", "{\"m_Coins\":987654}");
    engine::ProtectedPrefs::SetInt("SCT", 5);
    ASSERT_TRUE(engine::ProtectedPrefs::Save());
    Storage::CloseAll(false);
    std::string all;
    // Saved pages may still sit in the write-ahead log and not yet in the main file, so both are
    // searched.
    for (const char* suffix : {"", "-wal"}) all += ReadFile(ProtectedFile().string() + suffix);
    EXPECT_EQ(all.find("PlayerData"), std::string::npos);
    // The coins are looked for as digits. The 5 stored under SCT is too short to search for, so
    // only its name is checked.
    EXPECT_EQ(all.find("987654"), std::string::npos);
    EXPECT_EQ(all.find("SCT"), std::string::npos);
}

TEST_F(ProtectedStoreTest, TheKeyFileIsCreatedOwnerOnlyAndLooseModesAreTightened) {
    engine::ProtectedPrefs::SetInt("SCT", 1);
    ASSERT_TRUE(engine::ProtectedPrefs::Save());
    const auto keyFile = folder / engine::Sealer::kKeyFileName;
    struct stat st {};
    ASSERT_EQ(stat(keyFile.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Storage::CloseAll(false);
    chmod(keyFile.c_str(), 0644);
    // Reading opens the store again and with it the key file, which is when the mode is tightened.
    // The value still reads, so the key was kept and not replaced.
    EXPECT_EQ(engine::ProtectedPrefs::GetInt("SCT"), 1);
    ASSERT_EQ(stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "made owner-only"));
}

TEST_F(ProtectedStoreTest, AHandEditedEntryReadsAsAbsentAndTheOthersStay) {
    engine::ProtectedPrefs::SetInt("SCT", 12);
    engine::ProtectedPrefs::SetString("PlayerData", "{}");
    ASSERT_TRUE(engine::ProtectedPrefs::Save());
    FlipOneByte();
    // Which of the two entries comes first in the file is not assumed: either may be the damaged
    // one, so the sum must be 1 + 0 or 0 + 1.
    const int present = engine::ProtectedPrefs::HasKey("SCT") + engine::ProtectedPrefs::HasKey("PlayerData");
    EXPECT_EQ(present, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "1 entry fails its seal"));
}

TEST_F(ProtectedStoreTest, AValueCopiedUnderAnotherNameReadsAsAbsent) {
    engine::ProtectedPrefs::SetInt("SCT", 3);
    engine::ProtectedPrefs::SetInt("Other", 999999);
    ASSERT_TRUE(engine::ProtectedPrefs::Save());
    // The last row's sealed bytes are copied unaltered onto the first row. They are valid under
    // their own name, so the entry can be refused only because the seal also covers the name.
    EditFile(
        "UPDATE entries SET v = (SELECT v FROM entries WHERE rowid = (SELECT max(rowid) FROM entries)) "
        "WHERE rowid = (SELECT min(rowid) FROM entries)");
    EXPECT_EQ(engine::ProtectedPrefs::Store().Keys().size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "fails its seal"));
}

TEST_F(ProtectedStoreTest, AStoreCopiedFromAnotherInstallationReadsAsAbsent) {
    engine::ProtectedPrefs::SetInt("SCT", 3);
    ASSERT_TRUE(engine::ProtectedPrefs::Save());
    Storage::CloseAll(false);
    // The other installation has its own key.
    std::filesystem::remove(folder / engine::Sealer::kKeyFileName);
    // With the key file gone, the entry meets a key it was not sealed with. It is still in the
    // database but cannot be opened, so it reads as absent.
    EXPECT_FALSE(engine::ProtectedPrefs::HasKey("SCT"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "fails its seal"));
}

TEST_F(ProtectedStoreTest, AKeyFromTheEnvironmentIsUsedInsteadOfAFile) {
    // Sixty-four times the digit a, which is a well-formed key of hex digits. It stays set over
    // the restart, so the value sealed before opens again after it.
    const std::string key(64, 'a');
    setenv("CURLSHOT_PREFS_KEY", key.c_str(), 1);
    engine::ProtectedPrefs::SetInt("SCT", 8);
    ASSERT_TRUE(engine::ProtectedPrefs::Save());
    Restart(false);
    EXPECT_EQ(engine::ProtectedPrefs::GetInt("SCT"), 8);
    EXPECT_FALSE(std::filesystem::exists(folder / engine::Sealer::kKeyFileName));

    // A malformed key is refused without being echoed.
    Storage::CloseAll(false);
    // Too short and with letters that are not hex digits, yet distinctive enough to search the log
    // for.
    setenv("CURLSHOT_PREFS_KEY", "not-a-key-0123456789", 1);
    EXPECT_FALSE(engine::ProtectedPrefs::HasKey("SCT"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CURLSHOT_PREFS_KEY is set but is not 64 hex digits"));
    EXPECT_FALSE(log.Contains("not-a-key-0123456789"));
    // The environment belongs to the whole process; left set, the variable would reach the tests
    // that run after this one.
    unsetenv("CURLSHOT_PREFS_KEY");
}

TEST_F(ProtectedStoreTest, ADamagedKeyFileIsMovedAsideAndReplaced) {
    engine::ProtectedPrefs::SetInt("SCT", 3);
    ASSERT_TRUE(engine::ProtectedPrefs::Save());
    Storage::CloseAll(false);
    WriteFile(folder / engine::Sealer::kKeyFileName, "garbage");
    EXPECT_FALSE(engine::ProtectedPrefs::HasKey("SCT"));
    EXPECT_EQ(CountFiles(std::string(engine::Sealer::kKeyFileName) + ".broken-"), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "protected.key is damaged"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Moved the damaged protected preferences key to"));
    // What the old key sealed is lost, but the store goes on under a new one. Reading 4 after the
    // restart proves that the new key was itself kept on disk.
    engine::ProtectedPrefs::SetInt("SCT", 4);
    ASSERT_TRUE(engine::ProtectedPrefs::Save());
    Restart(false);
    EXPECT_EQ(engine::ProtectedPrefs::GetInt("SCT"), 4);
}

TEST_F(ProtectedStoreTest, TwoDamagedKeysWithinOneSecondAreBothKept) {
    // The stopped clock gives both moves the same time stamp, 20261224-010203, so their names are
    // bound to collide.
    const engine::ScopedWallClock clock(engine::DateTime::FromParts(2026, 12, 24, 1, 2, 3));
    const auto keyFile = folder / engine::Sealer::kKeyFileName;
    for (const std::string damage : {"first garbage", "second garbage"}) {
        // Closing makes the next access read the key file again; otherwise the second damage might
        // never be looked at.
        Storage::CloseAll(false);
        WriteFile(keyFile, damage);
        EXPECT_FALSE(engine::ProtectedPrefs::HasKey("SCT"));
    }
    const std::string aside = keyFile.string() + ".broken-20261224-010203";
    EXPECT_EQ(ReadFile(aside), "first garbage");
    EXPECT_EQ(ReadFile(aside + "-2"), "second garbage");
    EXPECT_EQ(CountFiles(std::string(engine::Sealer::kKeyFileName) + ".broken-"), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "protected.key is damaged"));
    // The semicolon ends the name in the message, so the line about the "-2" copy cannot pass for
    // the line about the first.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "key to " + aside + ";"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "key to " + aside + "-2;"));
}

TEST_F(DataFolderTest, AnAsideNameSkipsNamesTakenByTheFileOrItsCompanions) {
    const engine::ScopedWallClock clock(engine::DateTime::FromParts(2026, 12, 24, 1, 2, 3));
    const std::string prefix = (folder / "x.broken-").string();
    const std::string stamp = prefix + "20261224-010203";
    // AsideName only proposes a name and creates nothing, so each step below has to occupy the
    // name itself before the next call moves on.
    EXPECT_EQ(engine::DataFolder::AsideName(prefix, ".txt").string(), stamp + ".txt");
    WriteFile(stamp + ".txt", "taken");
    EXPECT_EQ(engine::DataFolder::AsideName(prefix, ".txt").string(), stamp + "-2.txt");
    // A dangling link holds its name too: writing through it would land elsewhere.
    std::filesystem::create_symlink(folder / "nowhere", stamp + "-2.txt");
    EXPECT_EQ(engine::DataFolder::AsideName(prefix, ".txt").string(), stamp + "-3.txt");
    // Only the write-ahead log is left from an earlier move: its name is not free either.
    WriteFile(stamp + "-wal", "left over");
    // The bare stamp is free, but its "-wal" is not, so the whole set moves on to "-2". The
    // "-2.txt" link does not count here, since only the bare name and the two companions are asked
    // about.
    EXPECT_EQ(engine::DataFolder::AsideName(prefix, {}, {"-wal", "-shm"}).string(), stamp + "-2");
}

}  // namespace
}  // namespace profiletest
