#include "engine/storage/PrefsStore.h"

#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Sealer.h"
#include "engine/storage/SqliteMemory.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Value kinds in the plain table's t column and in a sealed entry's first byte.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2, kSealed = 16 };

// A save writes two to four pages; the log is copied into the database once it holds 16 (64 KiB)
// and is cut back to 64 KiB when it starts over.
constexpr const char* kJournalLimits = "PRAGMA wal_autocheckpoint=16; PRAGMA journal_size_limit=65536";

// Smaller than SQLite's smallest page: no database.
constexpr long kMinDatabaseBytes = 512;

// Column v has no declared type, so SQLite keeps each value in the type it was bound with. Load
// relies on that when it compares the type with t.
constexpr const char* kPlainSchema =
    "CREATE TABLE IF NOT EXISTS entries(k TEXT PRIMARY KEY NOT NULL, t INTEGER NOT NULL, v)";
// Here k holds the lookup of the name, not the name itself, which is found only inside the sealed
// v.
constexpr const char* kSealedSchema =
    "CREATE TABLE IF NOT EXISTS entries(k BLOB PRIMARY KEY NOT NULL, t INTEGER NOT NULL, v BLOB NOT NULL)";

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        // A failed prepare leaves s null, which callers must test before stepping. Finalizing a
        // null statement does nothing.
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01, and
// GetU32 reads it back the same way.
void PutU32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
std::uint32_t GetU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The position in the variant doubles as the stored Kind, so the alternatives must stay in the
// order integer, float, text. Reordering them would change the meaning of files already written.
int KindOf(const PrefValue& v) {
    return static_cast<int>(v.index());
}

// A sealed entry holds its kind, its name and its value.
void EncodeSealed(std::string_view name, const PrefValue& value, Bytes& out) {
    // Layout: one kind byte, four bytes of name length, the name, then the value up to the end.
    // The name "ab" with the integer 5 takes 1 + 4 + 2 + 4 = 11 bytes: 00, 02 00 00 00, 61 62, 05
    // 00 00 00.
    out.clear();
    out.push_back(static_cast<unsigned char>(KindOf(value)));
    PutU32(out, static_cast<std::uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        PutU32(out, static_cast<std::uint32_t>(*i));
    } else if (auto* f = std::get_if<float>(&value)) {
        std::uint32_t bits;
        // Copies the bit pattern, so the float comes back exactly as it was.
        std::memcpy(&bits, f, 4);
        PutU32(out, bits);
    } else {
        const std::string& s = std::get<std::string>(value);
        out.insert(out.end(), s.begin(), s.end());
    }
}

bool DecodeSealed(const Bytes& in, std::string& name, PrefValue& value) {
    // Five bytes are the kind and the name length, the least an entry can have.
    if (in.size() < 5) return false;
    const int kind = in[0];
    const std::uint32_t nameSize = GetU32(&in[1]);
    // The size is at least 5 here, so the subtraction cannot wrap, while adding 5 to a huge
    // nameSize could.
    if (nameSize > in.size() - 5) return false;
    name.assign(reinterpret_cast<const char*>(&in[5]), nameSize);
    const std::size_t at = 5 + nameSize;
    const std::size_t rest = in.size() - at;
    switch (kind) {
        case kInt:
            // Numbers must fill the remainder exactly; a text has no length of its own and takes
            // whatever is left.
            if (rest != 4) return false;
            value = static_cast<std::int32_t>(GetU32(&in[at]));
            return true;
        case kFloat: {
            if (rest != 4) return false;
            std::uint32_t bits = GetU32(&in[at]);
            float f;
            std::memcpy(&f, &bits, 4);
            value = f;
            return true;
        }
        case kText:
            value = std::string(reinterpret_cast<const char*>(&in[at]), rest);
            return true;
        default:
            return false;
    }
}

Bytes ColumnBytes(sqlite3_stmt* s, int col) {
    // SQLite gives a null pointer for a zero-length blob as well as for NULL; both become empty
    // Bytes.
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, col));
    const int n = sqlite3_column_bytes(s, col);
    return p ? Bytes(p, p + n) : Bytes{};
}

}  // namespace

PrefsStore::PrefsStore(fs::path file, std::unique_ptr<Sealer> sealer, const char* sessionOnlyBecause)
    : file_(std::move(file)), sealer_(std::move(sealer)) {
    // Values sealed under a key of this session only could never be read again, and the file
    // may hold values under the real key: it is left as it is.
    if (!sessionOnlyBecause && sealer_ && sealer_->SessionOnly()) sessionOnlyBecause = "its key cannot be had";
    FAIL_IF(sessionOnlyBecause, Error,
            std::string(StoreName()) + ": " + file_.string() + " is left as it is (" + sessionOnlyBecause +
                "); values are kept for this session only");
    OpenResult result = TryOpen();
    // Only a file that was read and found damaged goes aside: a full disk, a missing
    // permission or a folder in the way passes, and moving healthy data then would lose it.
    if (result == OpenResult::Damaged && MoveAside()) result = TryOpen();
    if (result != OpenResult::Ok) {
        Log::Error(std::string(StoreName()) + ": cannot use " + file_.string() +
                   (result == OpenResult::Busy ? " (another copy of the game holds it)" : "") +
                   (result == OpenResult::Damaged ? "" : "; its files are left as they are") +
                   "; values are kept for this session only");
    }
}

PrefsStore::~PrefsStore() {
    // Pending changes are not written here; whoever closes the store must call Save first.
    if (db_) sqlite3_close_v2(db_);
}

const char* PrefsStore::StoreName() const {
    return sealer_ ? "Protected preferences" : "Preferences";
}

PrefsStore::OpenResult PrefsStore::TryOpen() {
    values_.clear();
    // SQLite takes a file of 0 or a few bytes for an empty database and would start afresh on
    // it in silence; no save ever leaves one (unless its log still holds everything), so it is
    // a file cut short.
    if (struct stat st{}; ::stat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < kMinDatabaseBytes) {
        struct stat log {};
        const std::string wal = file_.string() + "-wal";
        if (::stat(wal.c_str(), &log) != 0 || log.st_size == 0) {
            Log::Error(std::string(StoreName()) + ": reading " + file_.string() + " failed: it holds " +
                       std::to_string(st.st_size) + (st.st_size == 1 ? " byte" : " bytes") +
                       ", too few for a database (cut short)");
            return OpenResult::Damaged;
        }
    }
    sqlite3* db = nullptr;
    UsePooledMemoryForSqlite();
    int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](const char* step, const char* reason = nullptr, bool damaged = false) {
        const int code = db ? sqlite3_errcode(db) : rc;
        Log::Error(std::string(StoreName()) + ": " + step + " " + file_.string() + " failed: " +
                   (reason ? reason
                    : db   ? sqlite3_errmsg(db)
                           : sqlite3_errstr(rc)));
        // close_v2: a statement of this block may still be open; the handle goes with it.
        sqlite3_close_v2(db);
        db_ = nullptr;
        values_.clear();
        switch (code & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return OpenResult::Busy;
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB:
                return OpenResult::Damaged;
            default:
                // Full, read-only, no permission, cannot open, input/output: the file may be
                // whole; the condition may pass.
                return damaged ? OpenResult::Damaged : OpenResult::Unavailable;
        }
    };
    if (rc != SQLITE_OK) return fail("opening");
    db_ = db;
    sqlite3_busy_timeout(db, 2000);
    if (sqlite3_db_readonly(db, "main") == 1) return fail("writing to", "the file is read-only");

    // WAL: a save is one commit record appended to the log, so a kill mid-save leaves the
    // previous state intact. FULL sync: a claimed reward survives a power cut too.
    {
        Statement mode(db, "PRAGMA journal_mode=WAL");
        if (!mode.s || sqlite3_step(mode.s) != SQLITE_ROW) return fail("reading");
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode.s, 0));
        if (!text || std::strcmp(text, "wal") != 0) return fail("switching to write-ahead log in", text);
    }
    if (sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("setting up");
    // The log is copied into the file every few saves and cut back after, so it stays a few
    // pages long: left to itself it grows to 4 MB beside a database of 12 KB and fills a
    // nearly full disk by itself.
    if (sqlite3_exec(db, kJournalLimits, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("setting up");
    {
        Statement check(db, "PRAGMA quick_check");
        if (!check.s || sqlite3_step(check.s) != SQLITE_ROW) return fail("checking");
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
        if (!text || std::strcmp(text, "ok") != 0) return fail("checking", text ? text : "damaged", true);
    }
    if (sqlite3_exec(db, sealer_ ? kSealedSchema : kPlainSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("setting up");
    // A table of another shape (another program's, or edited by hand) would fail every read and
    // keep the store in memory at every start: it is damage, not a passing condition.
    {
        Statement columns(db, "SELECT name FROM pragma_table_info('entries')");
        std::string names;
        while (columns.s && sqlite3_step(columns.s) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.s, 0));
            names += std::string(name ? name : "") + ",";
        }
        if (!columns.s) return fail("checking");
        if (names != "k,t,v,") return fail("checking", "its table has other columns than the game's", true);
    }
    if (!Load()) return fail("reading");
    return OpenResult::Ok;
}

// A row that cannot be used is skipped and the rest still load. False means that reading itself
// broke off.
bool PrefsStore::Load() {
    Statement rows(db_, "SELECT k, t, v FROM entries");
    if (!rows.s) return false;
    int rc;
    int rejected = 0;
    while ((rc = sqlite3_step(rows.s)) == SQLITE_ROW) {
        const int kind = sqlite3_column_int(rows.s, 1);
        if (sealer_) {
            std::string name;
            PrefValue value;
            const Bytes lookup = ColumnBytes(rows.s, 0);
            const auto plain = kind == kSealed ? sealer_->Open(lookup, ColumnBytes(rows.s, 2)) : std::nullopt;
            // Three tests: the seal opens for this row's lookup, the content is well formed, and
            // the name inside leads back to the same lookup. The last one ties a value to its own
            // row.
            if (!plain || !DecodeSealed(*plain, name, value) || sealer_->Lookup(name) != lookup) {
                ++rejected;
                continue;
            }
            values_.insert_or_assign(std::move(name), std::move(value));
        } else {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(rows.s, 0));
            std::string name = k ? k : "";
            const int type = sqlite3_column_type(rows.s, 2);
            if (kind == kInt && type == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(rows.s, 2);
                // SQLite integers have 64 bits. 2147483648 is one above the limit and ends at the
                // warning below instead of wrapping to a negative number.
                if (v >= INT32_MIN && v <= INT32_MAX) {
                    values_.insert_or_assign(std::move(name), static_cast<std::int32_t>(v));
                    continue;
                }
            } else if (kind == kFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
                values_.insert_or_assign(std::move(name), static_cast<float>(sqlite3_column_double(rows.s, 2)));
                continue;
            } else if (kind == kText && type == SQLITE_TEXT) {
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(rows.s, 2));
                // The length comes from SQLite, not from a terminator, so a text with zero bytes
                // inside is kept whole.
                values_.insert_or_assign(std::move(name),
                                         std::string(v, static_cast<std::size_t>(sqlite3_column_bytes(rows.s, 2))));
                continue;
            }
            Log::Warning(std::string(StoreName()) + ": the entry '" + name +
                         "' holds no value of a known kind; ignored");
        }
    }
    if (rejected > 0) {
        // Names stay unsaid: hiding them is the point of this store.
        Log::Warning(std::string(StoreName()) + ": " + std::to_string(rejected) +
                     (rejected == 1 ? " entry fails" : " entries fail") +
                     " its seal (edited or copied) and reads as absent");
    }
    // The loop also ends on an error; only SQLITE_DONE shows that the last row was reached.
    return rc == SQLITE_DONE;
}

bool PrefsStore::MoveAside() {
    std::error_code ec;
    // A name no earlier move has taken, so no broken copy is ever overwritten.
    const std::string target = DataFolder::AsideName(file_.string() + ".broken-", {}, {"-wal", "-shm"}).string();
    bool moved = false;
    // SQLite finds the log and its index by the database's name, so they must move along; a
    // leftover log must not sit beside the new database.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path from = file_.string() + suffix;
        // symlink_status does not follow links, so a dangling link is moved too.
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        const fs::path to = target + suffix;
        fs::rename(from, to, ec);
        if (ec) {
            Log::Error(std::string(StoreName()) + ": cannot move " + from.string() + " aside: " + ec.message());
            continue;
        }
        moved = true;
        if (*suffix == '\0')
            Log::Error(std::string(StoreName()) + ": moved the unreadable store to " + to.string() +
                       " and started an empty one");
    }
    return moved;
}

// Keeps two rules that Save depends on: a key is never in both dirty_ and deleted_, and every key
// in dirty_ has a value in values_.
void PrefsStore::Put(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    if (auto d = deleted_.find(key); d != deleted_.end()) deleted_.erase(d);
    if (dirty_.find(key) == dirty_.end()) MarkDirty(key);
}

// A goal saves the profile: the entry of a changed key comes from the ones the last save let go
// of, so marking and saving take nothing new from the heap once the keys have been seen.
void PrefsStore::MarkDirty(std::string_view key) {
    if (spareKeys_.empty()) {
        dirty_.emplace(key);
        return;
    }
    // A node outside the set may have its key changed, and assign reuses the string's room. The
    // key must not be in dirty_ yet, which both callers check: insert would turn the node away and
    // it would be lost for reuse.
    auto node = std::move(spareKeys_.back());
    spareKeys_.pop_back();
    node.value().assign(key);
    dirty_.insert(std::move(node));
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
    Put(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Put(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    // A text that is already there takes the new one in its own room: the profile is saved as
    // one long text at every match end.
    if (auto it = values_.find(key); it != values_.end()) {
        if (auto* text = std::get_if<std::string>(&it->second)) {
            text->assign(value);
            // The same bookkeeping as in Put, which this path goes around; a change to one belongs
            // in the other.
            if (auto d = deleted_.find(key); d != deleted_.end()) deleted_.erase(d);
            if (dirty_.find(key) == dirty_.end()) MarkDirty(key);
            return;
        }
    }
    // Reached for a new key, or for one that held a number and now changes kind.
    Put(key, std::string(value));
}

// Kinds are not converted: after SetFloat("a", 1.5f), GetInt("a", 7) returns 7 although
// HasKey("a") is true. The other getters treat a foreign kind the same way.
std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
    return defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // An absent key leaves nothing to save.
    if (it == values_.end()) return;
    values_.erase(it);
    if (auto d = dirty_.find(key); d != dirty_.end()) dirty_.erase(d);
    // After DeleteAll the next save empties the table anyway, so single removals need no note. A
    // key that was never saved may be noted here; its DELETE then matches no row.
    if (!clearAll_) deleted_.emplace(key);
}

void PrefsStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    deleted_.clear();
    // The file keeps its rows until Save. DeleteAll followed by SetInt("a", 1) makes that save
    // clear the table and then insert "a" alone.
    clearAll_ = true;
}

std::vector<std::string> PrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    // The names are copied, so a caller may delete keys while going through the list.
    for (const auto& [k, v] : values_) keys.push_back(k);
    return keys;
}

bool PrefsStore::Save(Durability durability) {
    if (!HasPendingChanges()) {
        lastSaveFailed_ = false;  // a session in memory that changed nothing lost nothing
        return true;
    }
    // Until the commit below succeeds; in memory the changes end with the process.
    lastSaveFailed_ = true;
    if (!db_) return false;
    // In write-ahead-log mode NORMAL syncs the log only when it is copied into the file; the
    // store goes back to FULL for every other save, whatever this one ends in.
    struct Relax {
        sqlite3* db;
        ~Relax() {
            if (db) sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        }
    } relax{durability == Durability::Relaxed ? db_ : nullptr};
    if (relax.db) sqlite3_exec(relax.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    const char* step = Write();
    if (step && (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_FULL) {
        // The log may hold what the database file already could: copied in and cut back, it
        // leaves room for this save on a nearly full disk.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        step = Write();
    }
    if (step) {
        Log::Error(std::string(StoreName()) + ": saving to " + file_.string() + " failed (" + step +
                   "): " + sqlite3_errmsg(db_) + "; the changes are kept for the next save");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    while (!dirty_.empty()) spareKeys_.push_back(dirty_.extract(dirty_.begin()));
    deleted_.clear();
    clearAll_ = false;
    lastSaveFailed_ = false;
    return true;
}

const char* PrefsStore::Write() {
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return "begin";
    if (clearAll_ && sqlite3_exec(db_, "DELETE FROM entries", nullptr, nullptr, nullptr) != SQLITE_OK) return "clear";
    {
        Statement del(db_, "DELETE FROM entries WHERE k = ?1");
        if (!del.s) return "prepare";
        for (const std::string& key : deleted_) {
            if (sealer_) {
                const Bytes lookup = sealer_->Lookup(key);
                sqlite3_bind_blob(del.s, 1, lookup.data(), static_cast<int>(lookup.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_text(del.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            }
            if (sqlite3_step(del.s) != SQLITE_DONE) return "delete";
            sqlite3_reset(del.s);
        }
    }
    {
        Statement put(db_, "INSERT OR REPLACE INTO entries(k, t, v) VALUES(?1, ?2, ?3)");
        if (!put.s) return "prepare";
        for (const std::string& key : dirty_) {
            const PrefValue& value = values_.find(key)->second;
            if (sealer_) {
                sealer_->Lookup(key, lookup_);
                EncodeSealed(key, value, plain_);
                sealer_->Seal(lookup_, plain_, box_);
                sodium_memzero(plain_.data(), plain_.size());
                sqlite3_bind_blob(put.s, 1, lookup_.data(), static_cast<int>(lookup_.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(put.s, 2, kSealed);
                sqlite3_bind_blob(put.s, 3, box_.data(), static_cast<int>(box_.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_text(put.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                sqlite3_bind_int(put.s, 2, KindOf(value));
                if (auto* i = std::get_if<std::int32_t>(&value))
                    sqlite3_bind_int(put.s, 3, *i);
                else if (auto* f = std::get_if<float>(&value))
                    sqlite3_bind_double(put.s, 3, *f);
                else {
                    const std::string& s = std::get<std::string>(value);
                    sqlite3_bind_text(put.s, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
                }
            }
            if (sqlite3_step(put.s) != SQLITE_DONE) return "write";
            sqlite3_reset(put.s);
            sqlite3_clear_bindings(put.s);
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return "commit";
    return nullptr;
}

}  // namespace engine
