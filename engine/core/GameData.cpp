/*
 * Finds the game's data folder and remembers the answer for the process. Current() reads the
 * environment variable and ProgramPath(), passes both to Find(), and keeps the result in a static
 * until Reset(). Find() itself reads no environment and no cache, so it can be called with made-up
 * inputs. SetProgramName() has to run before the first Current() for its fallback to count.
 */
#include "engine/core/GameData.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::optional<GameData::Found>& Cached() {
    static std::optional<GameData::Found> found;
    return found;
}

std::string& ProgramName() {
    static std::string name;
    return name;
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    // With the error code, a path that is missing or can't be examined reads as no folder instead
    // of throwing.
    return fs::is_directory(p, ec);
}

fs::path Absolute(const fs::path& p) {
    std::error_code ec;
    fs::path out = fs::absolute(p, ec);
    // Normalizing is textual: "." and ".." are folded, but symlinks stay unresolved.
    return ec ? p : out.lexically_normal();
}

// A bare name is found the way the shell found it: the first executable of that name on PATH.
fs::path SearchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string_view rest = path;
    while (true) {
        const std::size_t colon = rest.find(':');
        // At the last entry colon is npos, so substr takes all that is left. An empty entry means
        // the current folder: "/a::/b" tries /a, then ".", then /b.
        const std::string_view dir = rest.substr(0, colon);
        const fs::path candidate = fs::path(dir.empty() ? "." : std::string(dir)) / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return Absolute(candidate);
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

std::string List(const std::vector<fs::path>& paths) {
    std::string out;
    for (const auto& p : paths) out += (out.empty() ? "" : ", ") + p.string();
    return out.empty() ? "nowhere: the program's own path is unknown" : out;
}

}  // namespace

GameData::Found GameData::Find(const std::optional<fs::path>& override, const fs::path& program) {
    Found out;
    if (override) {
        const fs::path given = Absolute(*override);
        out.tried.push_back(given);
        if (IsFolder(given)) {
            out.folder = given;
            out.found = true;
            return out;
        }
        // A wrong override isn't final: its path stays in tried and the search goes on.
        Log::Warning(std::string("Game data: ") + kOverrideVariable + " names " + given.string() +
                     ", which is not a folder; looking beside the program instead");
    }
    if (!program.empty()) {
        // The real path: a symlink to the program (~/.local/bin/curlshot, say) leads to the
        // installation it belongs to.
        std::error_code ec;
        fs::path real = fs::canonical(program, ec);
        if (ec) real = Absolute(program);
        // /opt/g/bin/curlshot gives /opt/g/bin/../share/curlshot, which normalizes to
        // /opt/g/share/curlshot.
        const fs::path beside = (real.parent_path() / kBesideProgram).lexically_normal();
        out.tried.push_back(beside);
        // Set before the check, so folder can be non-empty while found is false; callers that need
        // a real folder must test found.
        out.folder = beside;
        if (IsFolder(beside)) {
            out.found = true;
            return out;
        }
    }
    Log::Warning("Game data: no data folder found (looked in " + List(out.tried) +
                 "); the game runs on its built-in values. Set " + kOverrideVariable +
                 " to the folder that holds match.json");
    return out;
}

const GameData::Found& GameData::Current() {
    auto& cached = Cached();
    // A failed lookup is kept too, so its warning is not logged again on each call.
    if (!cached) {
        std::optional<fs::path> override;
        // A variable set to nothing counts as unset.
        if (const char* given = std::getenv(kOverrideVariable); given && *given) override = fs::path(given);
        cached = Find(override, ProgramPath());
    }
    return *cached;
}

fs::path GameData::ProgramPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self;
    const std::string& name = ProgramName();
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return Absolute(name);
    return SearchPath(name);
}

void GameData::SetProgramName(const char* argv0) {
    ProgramName() = argv0 ? argv0 : "";
}

void GameData::Reset() {
    // Ends the life of the stored result, so references from Current() or Folder() must not be
    // used afterwards.
    Cached().reset();
}

}  // namespace engine
