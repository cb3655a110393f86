#pragma once
// The folder where this user's saved state lives: the preference stores, their key, the
// analytics log. $XDG_DATA_HOME/curlshot, else ~/.local/share/curlshot, unless the app was
// told another folder (--data-dir).
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

enum class FolderClaim { Held, InUse, Unavailable };

class DataFolder {
public:
    // The folder in use; created (owner-only) on first call if missing.
    static const std::filesystem::path& Path();
    // Overrides the folder for the rest of the process (or until the next call). Stores that
    // are open keep their files; call Storage::CloseAll first to switch them too.
    static void Set(const std::filesystem::path& folder);
    // Forgets the override and the cached folder, so the environment is read again.
    static void Reset();
    // The folder the environment names, without creating it.
    static std::filesystem::path FromEnvironment();
    // Claims the folder for this process: an exclusive lock on its lock file, which the system
    // lets go of when the process ends, however it ends. Two copies of the game on one folder
    // would overwrite each other's profile. Held is kept until the folder changes; InUse when
    // another process holds it (`holder` then gets its process id, when it left one);
    // Unavailable when the lock file cannot be had (logged).
    static FolderClaim Claim(std::string* holder = nullptr);
    static constexpr const char* kLockFileName = "curlshot.lock";
    // A time stamp for file names of things moved aside, from the wall clock: 20261223-013714.
    static std::string StampForFileName();
    // A name for a file moved aside: <prefix><stamp><extension>, or with -2, -3, ... after the
    // stamp when that is taken (by anything, a dangling link too), so a second move within the
    // same second never overwrites the first copy. Each of `companions` appended to the name
    // must be free as well (a database's -wal and -shm travel with it).
    static std::filesystem::path AsideName(const std::string& prefix, std::string_view extension = {},
                                           std::initializer_list<std::string_view> companions = {});
};

}  // namespace engine
