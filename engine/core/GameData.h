#pragma once
// Where the game's shipped data lives: the tuning values and settings of data/ in the
// repository. The program carries no path of the machine it was built on, so it looks for
// them at run time:
//   1. $CURLSHOT_DATA_PATH, when it names a folder (a maintainer trying other values);
//   2. share/games/curlshot beside the folder of the program's real path (symlinks resolved):
//      an installation under a prefix is games/curlshot and share/games/curlshot/, and the
//      build tree copies data/ to build/share/games/curlshot so build/app, build/tests and
//      build/bench find it the same way.
// Without one, every reader keeps its built-in values, with a log line.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class GameData {
public:
    // The environment variable that overrides the lookup.
    static constexpr const char* kOverrideVariable = "CURLSHOT_DATA_PATH";
    // The data folder's place relative to the program's folder, in an installation and in the
    // build tree alike.
    static constexpr const char* kBesideProgram = "../share/games/curlshot";

    struct Found {
        // The folder in use, or where it was expected (so a reader's "cannot read" line names
        // the place a maintainer should look).
        std::filesystem::path folder;
        bool found = false;
        // Every place looked at, in order.
        std::vector<std::filesystem::path> tried;
    };

    // The lookup itself, its inputs given: the override (unset: nullopt) and the program's
    // path. Logs a warning for an override that names no folder and when nothing is found.
    static Found Find(const std::optional<std::filesystem::path>& override, const std::filesystem::path& program);

    // The folder of this process, found once from the environment and the program's path.
    static const Found& Current();
    static const std::filesystem::path& Folder() { return Current().folder; }
    // A file of the data folder, such as File("match.json"); empty when the program's own path
    // is unknown too, so nothing is read from wherever the program was started.
    static std::filesystem::path File(std::string_view name) {
        return Folder().empty() ? std::filesystem::path() : Folder() / name;
    }

    // The running program's path: /proc/self/exe, else argv[0] as given to SetProgramName
    // (searched on PATH when it has no slash); empty when neither works.
    static std::filesystem::path ProgramPath();
    // main() hands over argv[0], the fallback where /proc is not mounted (a bare chroot).
    static void SetProgramName(const char* argv0);
    // Forgets the folder found, so the next Current() looks again.
    static void Reset();
};

}  // namespace engine
