/*
 * Keeps a player's achievements and best scores in a JSON file and answers the game as a platform
 * would, with a second implementation that tests script. Signing in picks the file and reads it
 * into two lists in memory; accepted reports change those lists and write the whole file again, so
 * the lists and the file are meant to move together. Reports are refused until a sign-in has
 * happened. Results go back through one helper that posts them to the main loop, while the screens
 * are drawn by a presenter looked up in the running engine at each request.
 */
#include "engine/services/GameServices.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FileWriter.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/services/DateTime.h"
#include "engine/storage/DataFolder.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The game's drawing of the platform's screens, installed with the scenes of one engine.
struct ScreensPresenter {
    LocalGameServices::Presenter show;
};
// Returns a reference into the struct the engine holds, so SetPresenter can assign through it and
// a later screen request sees the new function. The presenter thus belongs to the running engine
// rather than to one LocalGameServices.
LocalGameServices::Presenter& CurrentPresenter() {
    return Engine::Current().ProvidedOr<ScreensPresenter, ScreensPresenter>().show;
}

// Completions always arrive on a later main-loop pass, as a real platform's do.
void Answer(GameServicesPlatform::Done done, bool success) {
    // A caller may pass no completion; calling an empty std::function would throw, so nothing is
    // posted for it.
    if (!done) return;
    MainThread::Post([done = std::move(done), success] { done(success); });
}

// Limits the time texts taken from the file. A time such as "2026-12-24 02:40:00" has 19
// characters and fits; a longer text is dropped while its row stays.
bool IsShortText(const std::string& text) {
    return text.size() <= 32;
}

}  // namespace

GameServicesPlatform& GameServicesPlatform::Current() {
    return Engine::Current().ProvidedOr<GameServicesPlatform, LocalGameServices>();
}

// --- the desktop's stand-in -------------------------------------------------------------------

void LocalGameServices::SetPresenter(Presenter presenter) {
    // An empty presenter is accepted and brings back the log line in place of a screen.
    CurrentPresenter() = std::move(presenter);
}

LocalGameServices::LocalGameServices(fs::path folder) : folder_(std::move(folder)) {}

void LocalGameServices::Activate() {
    Log::Info("Game services: the local player's achievements and leaderboards are in use");
}

void LocalGameServices::Authenticate(Done done) {
    // The data folder as it is now: a switch of folder (--data-dir, a test's own) is followed.
    file_ = (folder_.empty() ? DataFolder::Path() : folder_) / kFileName;
    // The result is not needed here: after an unreadable file the lists are empty and the sign-in
    // still succeeds. Signing in again replaces what is in memory with what the file holds.
    Load();
    signedIn_ = true;
    Answer(std::move(done), true);
}

bool LocalGameServices::ResetProgress() {
    // A reset may come before any sign-in, when no path has been chosen yet. A path already chosen
    // by a sign-in is kept.
    if (file_.empty()) file_ = (folder_.empty() ? DataFolder::Path() : folder_) / kFileName;
    achievements_.clear();
    boards_.clear();
    Log::Info("Game services: the local player's achievements and scores are reset");
    return Save();
}

// Fills both lists from file_, which must be set first. A missing file is a new player and counts
// as success; false means the file was there but could not be used. Single bad rows are skipped or
// given defaults, so one of them does not cost the player the rest.
bool LocalGameServices::Load() {
    achievements_.clear();
    boards_.clear();
    std::error_code ec;
    if (!fs::exists(file_, ec)) return true;
    std::string text, error;
    nlohmann::json root;
    bool ok = ReadTextFile(file_, kMaxFileBytes, text, error);
    if (ok) {
        // With exceptions turned off, bad syntax yields a discarded value, which is not an object
        // either, so both failures take the same path below.
        root = nlohmann::json::parse(text, nullptr, false);
        ok = root.is_object();
        if (!ok) error = "not a JSON object";
    }
    // Gives null for a section that is absent or not an object, so the other section still loads.
    // The pointer leads into root and is valid as long as root is.
    auto rows = [&](const char* key) -> const nlohmann::json* {
        auto it = root.find(key);
        return it != root.end() && it->is_object() ? &*it : nullptr;
    };
    if (ok) {
        if (const nlohmann::json* list = rows("achievements"))
            for (const auto& [id, row] : list->items()) {
                if (!row.is_object()) continue;
                AchievementProgress p{id, 0.0, ""};
                auto percent = row.find("percent");
                // Out-of-range values are pulled in, 140 to 100 and -5 to 0; a percentage that is
                // not a number leaves the 0 set above.
                if (percent != row.end() && percent->is_number()) p.percent = std::clamp(percent->get<double>(), 0.0, 100.0);
                if (!std::isfinite(p.percent)) p.percent = 0.0;
                auto at = row.find("unlockedAt");
                if (at != row.end() && at->is_string() && IsShortText(at->get<std::string>()))
                    p.unlockedAt = at->get<std::string>();
                achievements_.push_back(std::move(p));
            }
        if (const nlohmann::json* list = rows("leaderboards"))
            for (const auto& [board, scores] : list->items()) {
                if (!scores.is_array()) continue;
                std::vector<LeaderboardScore> kept;
                for (const auto& s : scores) {
                    auto score = s.is_object() ? s.find("score") : s.end();
                    // A score must be stored as an integer: 1200 is kept, 1200.0 is skipped.
                    if (!s.is_object() || score == s.end() || !score->is_number_integer()) continue;
                    LeaderboardScore entry{score->get<std::int64_t>(), ""};
                    auto date = s.find("date");
                    if (date != s.end() && date->is_string() && IsShortText(date->get<std::string>()))
                        entry.date = date->get<std::string>();
                    kept.push_back(std::move(entry));
                }
                // ReportScore's binary search needs this descending order, which the file may not
                // have. The sort is stable, so equal scores keep their order from the file. It has
                // to come before the cut, so that the lowest scores are the ones dropped.
                std::stable_sort(kept.begin(), kept.end(),
                                 [](const LeaderboardScore& a, const LeaderboardScore& b) { return a.score > b.score; });
                if (kept.size() > kScoresKept) kept.resize(kScoresKept);
                boards_.emplace_back(board, std::move(kept));
            }
        return true;
    }
    // Kept aside rather than lost: the player's progress may still be read from it by hand.
    const fs::path aside = DataFolder::AsideName(file_.string() + ".broken-");
    // Moving the file away keeps the next Save from replacing it. A failed move only shortens the
    // warning.
    fs::rename(file_, aside, ec);
    Log::Warning("Game services: " + Log::Quote(file_.string()) + " cannot be read (" + error +
                 "); starting afresh" + (ec ? std::string() : ", the old file is " + Log::Quote(aside.string())));
    return false;
}

bool LocalGameServices::Save() const {
    nlohmann::ordered_json root;
    // Both sections are created even when empty, so a reset writes a complete file with two empty
    // objects.
    root["achievements"] = nlohmann::ordered_json::object();
    for (const AchievementProgress& p : achievements_) {
        nlohmann::ordered_json row;
        row["percent"] = p.percent;
        if (!p.unlockedAt.empty()) row["unlockedAt"] = p.unlockedAt;
        root["achievements"][p.id] = std::move(row);
    }
    root["leaderboards"] = nlohmann::ordered_json::object();
    for (const auto& [board, scores] : boards_) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const LeaderboardScore& s : scores) list.push_back({{"score", s.score}, {"date", s.date}});
        root["leaderboards"][board] = std::move(list);
    }
    // Beside the file and renamed over it: a crash or a full disk never leaves half a file.
    std::string error;
    // The replace handler turns invalid UTF-8 in an id or board name into a replacement character,
    // where the default handler would throw.
    if (!WriteWholeFile(file_, root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
                        error)) {
        Log::Error("Game services: " + error);
        return false;
    }
    return true;
}

void LocalGameServices::ReportProgress(const std::string& id, double percent, Done done) {
    // The finite check has to precede the clamp, which passes NaN through unchanged. Infinity is
    // refused too, not counted as 100.
    if (!signedIn_ || id.empty() || !std::isfinite(percent)) {
        Log::Warning(!signedIn_ ? "Game services: not signed in; the achievement " + Log::Quote(id) + " is not reported"
                                : "Game services: an achievement report without an id or a finite percentage");
        Answer(std::move(done), false);
        return;
    }
    percent = std::clamp(percent, 0.0, 100.0);
    auto it = std::find_if(achievements_.begin(), achievements_.end(),
                           [&](const AchievementProgress& p) { return p.id == id; });
    if (it == achievements_.end()) it = achievements_.insert(achievements_.end(), AchievementProgress{id, 0.0, ""});
    // Progress only grows, as on the phone's platforms: a lower report changes nothing.
    if (percent > it->percent) {
        // Must be worked out before the new percentage is stored, or Unlocked() would already be
        // true. With 40 stored, a report of 120 is clamped to 100 and stamps the time; a second
        // 100 is not higher, so the first unlock time stays.
        const bool unlocks = !it->Unlocked() && percent >= 100.0;
        it->percent = percent;
        if (unlocks) it->unlockedAt = DateTime::Now().TruncatedToSecond().ToIsoString();
    }
    // The file is written even when the report changed nothing, and the caller's success is
    // whether that write worked.
    Answer(std::move(done), Save());
}

void LocalGameServices::ReportScore(std::int64_t score, const std::string& board, Done done) {
    if (!signedIn_ || board.empty()) {
        Log::Warning(!signedIn_ ? "Game services: not signed in; the score is not submitted"
                                : "Game services: a score for no leaderboard is not submitted");
        Answer(std::move(done), false);
        return;
    }
    auto it = std::find_if(boards_.begin(), boards_.end(), [&](const auto& b) { return b.first == board; });
    // A board comes into being with its first score; there is no list of known boards to check
    // against.
    if (it == boards_.end()) it = boards_.insert(boards_.end(), {board, {}});
    std::vector<LeaderboardScore>& scores = it->second;
    const LeaderboardScore entry{score, DateTime::Now().TruncatedToSecond().ToIsoString()};
    // After every equal score: the earlier of two equal scores keeps the higher place.
    auto at = std::upper_bound(scores.begin(), scores.end(), entry,
                               [](const LeaderboardScore& a, const LeaderboardScore& b) { return a.score > b.score; });
    // With 90, 70, 70, 50 on the board, a new 70 goes in at index 3, just before the 50.
    scores.insert(at, entry);
    // On a full board a score no better than the tenth lands in eleventh place and is cut again;
    // the report still succeeds if the save does.
    if (scores.size() > kScoresKept) scores.resize(kScoresKept);
    Answer(std::move(done), Save());
}

void LocalGameServices::ShowAchievementsUI() {
    // The presenter runs inside this call, unlike completions, which wait for the main loop.
    if (CurrentPresenter())
        CurrentPresenter()(GameServicesScreen::Achievements);
    else
        Log::Warning("Game services: no screen to show the achievements on");
}

void LocalGameServices::ShowLeaderboardUI() {
    if (CurrentPresenter())
        CurrentPresenter()(GameServicesScreen::Leaderboards);
    else
        Log::Warning("Game services: no screen to show the leaderboards on");
}

std::vector<AchievementProgress> LocalGameServices::Achievements() const {
    return achievements_;
}

std::vector<LeaderboardScore> LocalGameServices::Scores(const std::string& board) const {
    for (const auto& [name, scores] : boards_)
        if (name == board) return scores;
    // A board without any reported score gives an empty list, not an error.
    return {};
}

// --- the scripted platform --------------------------------------------------------------------

void ScriptedGameServices::Authenticate(Done done) {
    ++signIns;
    // The completion is queued even when the sign-in is not held, so both cases finish through
    // FinishSignIn.
    pending_.push_back(std::move(done));
    if (!holdSignIn) FinishSignIn();
}

void ScriptedGameServices::FinishSignIn() {
    // The outcome is read now, not when Authenticate was called, so a test can change
    // signInSucceeds while a sign-in is held. All waiting completions get the same answer.
    signedIn_ = signInSucceeds;
    for (Done& done : pending_) Answer(std::move(done), signInSucceeds);
    pending_.clear();
}

void ScriptedGameServices::ReportProgress(const std::string& id, double percent, Done done) {
    // Recorded as given, before the outcome is decided and without clamping, so refused reports
    // can be inspected too.
    reports.push_back({id, percent});
    const bool ok = reportsSucceed && signedIn_;
    // Each successful report of 100 or more adds a row, so repeating an id lists it twice. The
    // fixed time keeps results the same from run to run.
    if (ok && percent >= 100.0) known.push_back({id, percent, "2026-12-24 00:00:00"});
    Answer(std::move(done), ok);
}

void ScriptedGameServices::ReportScore(std::int64_t score, const std::string& board, Done done) {
    submissions.push_back({score, board});
    Answer(std::move(done), reportsSucceed && signedIn_ && !board.empty());
}

}  // namespace engine
