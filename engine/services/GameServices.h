#pragma once
// The game-services platform: a signed-in player, achievements reported as a percentage,
// scores reported to leaderboards, and the platform's own screens for both. Every completion
// reaches the game on the main loop (MainThread::Post), never inside the call that asked.
//
// The desktop has no such platform, so LocalGameServices plays one: the local user signs in,
// progress and the best scores are kept in a file of the data folder, and its screens are
// drawn by the game (a presenter the game installs). Tests use ScriptedGameServices.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AchievementProgress {
    std::string id;
    double percent = 0.0;     // 0 to 100; 100 is unlocked
    std::string unlockedAt;   // "2026-12-24 02:40:00" (wall clock) once unlocked, else empty
    bool Unlocked() const { return percent >= 100.0; }
};

struct LeaderboardScore {
    std::int64_t score = 0;
    std::string date;  // "2026-12-24 02:40:00" (wall clock)
};

enum class GameServicesScreen { Achievements, Leaderboards };

class GameServicesPlatform {
public:
    using Done = std::function<void(bool success)>;
    virtual ~GameServicesPlatform() = default;

    // Makes this the active social platform (the one the calls below reach).
    virtual void Activate() = 0;
    // Signs the local user in; `done` runs once, on the main loop.
    virtual void Authenticate(Done done) = 0;
    virtual bool IsAuthenticated() const = 0;
    // Reports `percent` (0 to 100) of the achievement `id`; a platform keeps the highest.
    virtual void ReportProgress(const std::string& id, double percent, Done done) = 0;
    // Reports a score to the leaderboard `board`; an empty or unknown board fails.
    virtual void ReportScore(std::int64_t score, const std::string& board, Done done) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;

    // What its screens show: every achievement it has heard of, and a board's best scores,
    // best first.
    virtual std::vector<AchievementProgress> Achievements() const = 0;
    virtual std::vector<LeaderboardScore> Scores(const std::string& board) const = 0;
    // Forgets the local player's progress and scores (the game's reset of progress); false
    // when that could not be kept (logged).
    virtual bool ResetProgress() = 0;

    // The platform in use: the one the running engine was given, else the desktop's own
    // (made on first use and kept by the engine).
    static GameServicesPlatform& Current();
};

class LocalGameServices : public GameServicesPlatform {
public:
    // How many scores a board keeps.
    static constexpr std::size_t kScoresKept = 10;
    // The file is a few kilobytes; anything far larger is not ours.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    static constexpr const char* kFileName = "game-services.json";

    // Draws the platform's screens over the game; installed in the running engine by the
    // game when it builds its menu.
    // Without one, asking for a screen is a log line.
    using Presenter = std::function<void(GameServicesScreen screen)>;
    static void SetPresenter(Presenter presenter);

    // Keeps its file in `folder` (the data folder when empty); it is read on every sign-in.
    explicit LocalGameServices(std::filesystem::path folder = {});

    void Activate() override;
    void Authenticate(Done done) override;
    bool IsAuthenticated() const override { return signedIn_; }
    void ReportProgress(const std::string& id, double percent, Done done) override;
    void ReportScore(std::int64_t score, const std::string& board, Done done) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    std::vector<AchievementProgress> Achievements() const override;
    std::vector<LeaderboardScore> Scores(const std::string& board) const override;
    bool ResetProgress() override;

    const std::filesystem::path& File() const { return file_; }

private:
    bool Load();
    bool Save() const;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    bool signedIn_ = false;
    std::vector<AchievementProgress> achievements_;
    std::vector<std::pair<std::string, std::vector<LeaderboardScore>>> boards_;
};

// Answers as told: at once (on the next main-loop pass) or when FinishSignIn is called; it
// records every report and every screen asked for.
class ScriptedGameServices : public GameServicesPlatform {
public:
    bool signInSucceeds = true;
    bool holdSignIn = false;  // the sign-in stays pending until FinishSignIn
    bool reportsSucceed = true;
    struct Report {
        std::string id;
        double percent;
    };
    struct Submission {
        std::int64_t score;
        std::string board;
    };
    int activations = 0;
    int signIns = 0;
    std::vector<Report> reports;
    std::vector<Submission> submissions;
    int achievementScreens = 0;
    int leaderboardScreens = 0;
    std::vector<AchievementProgress> known;

    void FinishSignIn();

    void Activate() override { ++activations; }
    void Authenticate(Done done) override;
    bool IsAuthenticated() const override { return signedIn_; }
    void ReportProgress(const std::string& id, double percent, Done done) override;
    void ReportScore(std::int64_t score, const std::string& board, Done done) override;
    void ShowAchievementsUI() override { ++achievementScreens; }
    void ShowLeaderboardUI() override { ++leaderboardScreens; }
    std::vector<AchievementProgress> Achievements() const override { return known; }
    std::vector<LeaderboardScore> Scores(const std::string&) const override { return {}; }
    int resets = 0;
    bool ResetProgress() override {
        ++resets;
        known.clear();
        return true;
    }

private:
    bool signedIn_ = false;
    std::vector<Done> pending_;
};

}  // namespace engine
