#pragma once
// A preference store: a map of named integers, floats and texts held in memory and written to
// an SQLite file on Save, atomically: one transaction per save in write-ahead-log mode, so a
// crash or a kill mid-save leaves the file as of the last save or the one before, whole.
// A file that was read and found damaged is moved aside (logged) and the store starts empty.
// A file that cannot be used for a reason that may pass (a full disk, a missing permission, a
// read-only file, a folder in the way, the key out of reach) is left as it is: the store then
// runs in memory for the session and says so once.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

class Sealer;

using PrefValue = std::variant<std::int32_t, float, std::string>;

class PrefsStore {
public:
    // A sealer makes it the protected store: names and values are sealed in the file. With a
    // reason, the file is not touched at all and the store runs in memory (logged with it).
    PrefsStore(std::filesystem::path file, std::unique_ptr<Sealer> sealer, const char* sessionOnlyBecause = nullptr);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // A missing key, or one holding another kind of value, gives the default.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes every change since the last save; false (logged) when the file could not take
    // it, in which case the changes stay pending for the next save. In memory it is false
    // once anything has changed: those changes end with the process.
    // How hard a save holds. Durable waits for the disk, so a claimed reward survives a power
    // cut. Relaxed leaves the commit in the log for the system to write: it survives the game
    // being killed or crashing, and a power cut may take the store back to its last durable
    // save (for counters saved at every shot; the next durable save carries them too).
    enum class Durability { Durable, Relaxed };
    bool Save(Durability durability = Durability::Durable);
    // Whether the latest Save left changes unsaved (cleared by one that succeeds).
    bool LastSaveFailed() const { return lastSaveFailed_; }

    std::vector<std::string> Keys() const;
    const std::filesystem::path& File() const { return file_; }
    bool IsProtected() const { return sealer_ != nullptr; }
    // False when the store could not get a file and keeps its values for this process only.
    bool IsPersistent() const { return db_ != nullptr; }
    bool HasPendingChanges() const { return clearAll_ || !dirty_.empty() || !deleted_.empty(); }

private:
    enum class OpenResult { Ok, Damaged, Unavailable, Busy };
    OpenResult TryOpen();
    bool Load();
    // True when the database file was moved (so opening again can succeed).
    bool MoveAside();
    // One save's transaction; the step that failed (the transaction still open), else null.
    const char* Write();
    void Put(std::string_view key, PrefValue value);
    void MarkDirty(std::string_view key);
    const char* StoreName() const;

    std::filesystem::path file_;
    std::unique_ptr<Sealer> sealer_;
    sqlite3* db_ = nullptr;
    std::map<std::string, PrefValue, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    std::set<std::string, std::less<>> deleted_;
    std::vector<std::set<std::string, std::less<>>::node_type> spareKeys_;  // entries of saved keys
    std::vector<unsigned char> lookup_, plain_, box_;  // a save's sealing, kept for the next
    bool clearAll_ = false;
    bool lastSaveFailed_ = false;
};

}  // namespace engine
