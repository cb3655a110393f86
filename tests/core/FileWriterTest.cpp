// Files written whole: the new content replaces the old only once it is all on the disk, so a
// full disk or a failed write never empties or half-writes a good file.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/FileWriter.h"

namespace {

namespace fs = std::filesystem;
using engine::WriteWholeFile;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class FileWriterTest : public ::testing::Test {
protected:
    FileWriterTest() {
        std::string pattern = (fs::temp_directory_path() / "curlshot-writer-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~FileWriterTest() override {
        if (mounted) (void)umount2((folder / "disk").c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Every name in `where`, to show nothing was left behind.
    static std::vector<std::string> Names(const fs::path& where) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(where)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path folder;
    bool mounted = false;
};

TEST_F(FileWriterTest, ANewContentReplacesTheOldWholeAndLeavesNothingBeside) {
    const fs::path file = folder / "schedule.json";
    std::string error;
    ASSERT_TRUE(WriteWholeFile(file, "first", error)) << error;
    ASSERT_TRUE(WriteWholeFile(file, "second, longer", error)) << error;
    EXPECT_EQ(Read(file), "second, longer");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"schedule.json"});
    // What is not a regular file is fed, not replaced: a device stays a device.
    EXPECT_TRUE(WriteWholeFile("/dev/null", "into the void", error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // A FIFO nobody reads is not waited for.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(WriteWholeFile(folder / "fifo", "x", error));
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    fs::remove(folder / "fifo");
    fs::create_directory(folder / "a folder");
    EXPECT_FALSE(WriteWholeFile(folder / "a folder", "x", error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
    EXPECT_FALSE(WriteWholeFile(folder / "missing" / "file", "x", error));
    EXPECT_NE(error.find("open its folder"), std::string::npos) << error;
}

// The disk fills up while the new content is written: a tmpfs of a few blocks where this user
// may mount one, and everywhere a size limit on the files this process writes (which fails
// the same writes with another error).
enum class Full { Tmpfs, FileSizeLimit };

class FullDiskTest : public FileWriterTest, public ::testing::WithParamInterface<Full> {};

TEST_P(FullDiskTest, TheOldFileStaysAndTheErrorSaysSo) {
    fs::path where = folder;
    if (GetParam() == Full::Tmpfs) {
        where = folder / "disk";
        fs::create_directory(where);
        if (mount("tmpfs", where.c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "no tmpfs may be mounted here";
        mounted = true;
    }
    const fs::path file = where / "notifications.json";
    const std::string good = "{\"entries\": [\"the reminders\"]}\n";
    std::string error;
    ASSERT_TRUE(WriteWholeFile(file, good, error)) << error;
    const std::string big(64 * 1024, 'x');  // more than the disk holds
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (GetParam() == Full::FileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1024, 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::string why;
        const bool written = WriteWholeFile(file, big, why);
        std::fprintf(stderr, "%s\n", why.c_str());
        _exit(!written && why.find("the old file is kept") != std::string::npos &&
                      why.find("notifications.json") != std::string::npos
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the child's line above";
    EXPECT_EQ(Read(file), good);
    EXPECT_EQ(Names(where), std::vector<std::string>{"notifications.json"}) << "the temporary file went";
}

INSTANTIATE_TEST_SUITE_P(Writer, FullDiskTest, ::testing::Values(Full::Tmpfs, Full::FileSizeLimit),
                         [](const auto& info) { return info.param == Full::Tmpfs ? "Tmpfs" : "FileSizeLimit"; });

}  // namespace
