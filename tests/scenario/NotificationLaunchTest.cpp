// The program's notification flags end to end: a launch from a notification records its slot
// (and refuses anything else), the reminders set on quit are in the data folder at the next
// start, and the sender the desktop's timers run refuses what is no slot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class NotificationLaunchTest : public ::testing::Test {
protected:
    NotificationLaunchTest() {
        std::string pattern = (fs::temp_directory_path() / "curlshot-notes-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~NotificationLaunchTest() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    struct Ran {
        int status = -1;
        std::string output;
    };
    // The program, headless over the test's data folder, with no session bus to reach.
    Ran Run(std::vector<std::string> args) {
        std::vector<std::string> all{CURLSHOT_PROGRAM, "--data-dir", (folder / "data").string(), "--log-level", "info"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string log = (folder / ("run-" + std::to_string(++runs_) + ".txt")).string();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        Ran ran;
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            if (waitpid(child, &status, 0) == child && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
        }
        posix_spawn_file_actions_destroy(&files);
        std::ifstream in(log);
        std::ostringstream text;
        text << in.rdbuf();
        ran.output = text.str();
        return ran;
    }
    std::vector<int> ScheduledSlots() const {
        std::ifstream in(folder / "data" / "notifications.json");
        const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
        std::vector<int> slots;
        if (root.is_object())
            for (const auto& e : root["entries"]) slots.push_back(e["slot"].get<int>());
        return slots;
    }

    fs::path folder;

private:
    int runs_ = 0;
};

TEST_F(NotificationLaunchTest, ALaunchFromANotificationRecordsItsSlotAndTheRemindersAwaitTheNextStart) {
    const Ran opened = Run({"--headless", "--frames", "90", "--opened-from-notification", "6"});
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(opened.output.find("From Clear App Run 6"), std::string::npos) << opened.output;
    // Closing set both reminders; the next start finds them where it left them.
    EXPECT_EQ(ScheduledSlots(), (std::vector<int>{6, 7}));
    const Ran again = Run({"--headless", "--frames", "5"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.output.find("From Clear App Run"), std::string::npos);
    EXPECT_EQ(ScheduledSlots(), (std::vector<int>{6, 7}));
}

TEST_F(NotificationLaunchTest, WhatIsNoSlotIsRefusedAndTheGamePlaysOnOrTheSenderStops) {
    for (const char* slot : {"8", "-1", "7x", "99999999999"}) {
        SCOPED_TRACE(slot);
        const Ran ran = Run({"--headless", "--frames", "5", "--opened-from-notification", slot});
        EXPECT_EQ(ran.status, 0);
        EXPECT_NE(ran.output.find("is no notification slot; ignored"), std::string::npos) << ran.output;
        EXPECT_EQ(ran.output.find("From Clear App Run"), std::string::npos);
    }
    const Ran refused = Run({"--send-notification", "8"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("is no notification slot"), std::string::npos) << refused.output;
    // A timer that outlived its entry (cancelled meanwhile) shows nothing.
    const Ran gone = Run({"--send-notification", "7"});
    EXPECT_EQ(gone.status, 0);
    EXPECT_NE(gone.output.find("no longer scheduled"), std::string::npos) << gone.output;
}

}  // namespace
